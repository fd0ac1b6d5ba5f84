// The command line. The last two arguments are the input and the output (with -list or -roll,
// the last one is the input); every argument before them is an option (a switch, or a name
// followed by its value), and the last occurrence of an option wins. With many inputs (-outdir,
// -files-from, or -list with more than one input or a folder), every argument after the options
// is an input. -ver and -h (with their long forms) are looked up over the whole line first. A
// mistake ends the run with a message that says what was wrong.
#include "cli/options.h"

#include <algorithm>
#include <string>
#include <vector>

#include "api/given_options.h"
#include "api/option_values.h"
#include "batch/inputs.h"
#include "cli/help.h"
#include "common/streams.h"
#include "common/text.h"

namespace tracksnip {

int getarg(const char* name, int argc, char** argv) {
  int found = -1;
  for (int k = 1; k <= argc; k++)
    if (std::string(argv[k - 1]) == name) found = k;
  return found;
}

static bool present(const char* name, int argc, char** argv) { return getarg(name, argc, argv) >= 0; }

namespace {

// Every option the command line takes: whether a value follows it, and for a switch of the
// options the member it sets.
struct command_option {
  const char* name;
  bool takes_value;
  bool options::*member = nullptr;
};
constexpr command_option command_options[] = {
    {"-trks", true},
    {"-notrks", true},
    {"-chns", true},
    {"-nochns", true},
    {"-from", true},
    {"-to", true},
    {"-fromsec", true},
    {"-tosec", true},
    {"-frombeat", true},
    {"-tobeat", true},
    {"-frombar", true},
    {"-tobar", true},
    {"-frommarker", true},
    {"-tomarker", true},
    {"-replace", true},
    {"-every", true},
    {"-hop", true},
    {"-maxpieces", true},
    {"-outdir", true},
    {"-files-from", true},
    {"-j", true},
    {"-report", true},
    {"-roll", true},
    {"-rollwidth", true},
    {"-chase", false, &options::chase},
    {"-restrike", false, &options::restrike},
    {"-trim", false, &options::trim},
    {"-nofiller", false, &options::nofiller},
    {"-list", false},
    {"-json", false},
    {"-ver", false},
    {"--version", false},
    {"-h", false},
    {"--help", false},
};

const command_option* find_option(const std::string& arg) {
  for (const command_option& o : command_options)
    if (arg == o.name) return &o;
  return nullptr;
}

// The edits (insertions, deletions, substitutions) that turn a into b.
size_t edit_distance(const std::string& a, const std::string& b) {
  std::vector<size_t> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); j++) row[j] = j;
  for (size_t i = 1; i <= a.size(); i++) {
    size_t diagonal = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); j++) {
      size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

// An argument that is no option: unknown, with the nearest option within two edits offered.
[[noreturn]] void refuse_unknown(const std::string& arg) {
  if (arg.empty() || arg[0] != '-') refuse("unexpected argument " + shown_in_message(arg));
  const char* nearest = nullptr;
  size_t best = arg.size() >= 3 ? 3 : 0;  // a dash and a letter are too short to guess from
  for (const command_option& o : command_options) {
    size_t d = edit_distance(arg, o.name);
    if (d < best) best = d, nearest = o.name;
  }
  refuse("unknown option " + shown_in_message(arg) + (nearest ? std::string(" (did you mean ") + nearest + "?)" : ""));
}

// Sets the switch o (-list and -json choose the mode).
void set_switch(parse_result& r, const command_option& o) {
  if (o.member != nullptr)
    r.opts.*o.member = true;
  else
    (o.name == std::string("-list") ? r.list : r.json) = true;
}

// Sets the option of many inputs name (-outdir, -files-from, -j, -report) to value; false for
// any other name.
bool read_many_inputs_option(parse_result& r, const std::string& name, const std::string& value) {
  if (name == "-outdir") {
    r.outdir = value;
  } else if (name == "-files-from") {
    r.files_from = value;
  } else if (name == "-report") {
    r.report = value;
  } else if (name == "-j") {
    long long jobs = whole_number(value);
    if (jobs < 1) refuse("-j needs the number of files to run at once, 1 or more, not " + shown_in_message(value));
    r.jobs = static_cast<int>(jobs);
  } else {
    return false;
  }
  return true;
}

// Where the options end when inputs follow them: the first argument that is neither an option nor
// an option's value ("-" and any name without a dash are inputs; an unknown option is an option,
// to be refused as one).
int options_end(int argc, char** argv) {
  int k = 1;
  while (k < argc && argv[k][0] == '-' && !is_standard_stream(argv[k])) {
    const command_option* o = find_option(argv[k]);
    k += o != nullptr && o->takes_value ? 2 : 1;
  }
  return std::min(k, argc);
}

// The command line names many inputs: -outdir or -files-from, or -list with more than one input
// or a folder.
bool names_many_inputs(int argc, char** argv, bool list, int first_input) {
  if (present("-outdir", argc, argv) || present("-files-from", argc, argv)) return true;
  int inputs = argc - first_input;
  return list && (inputs > 1 || (inputs == 1 && is_folder(argv[first_input])));
}

// The options that go with many inputs alone, and those that do not go with them.
void check_many_inputs(const parse_result& r, const std::vector<std::string>& given) {
  auto given_any = [&](const char* name) { return std::find(given.begin(), given.end(), name) != given.end(); };
  if (!r.batch && !r.catalog) {
    for (const char* name : {"-j", "-report"})
      if (given_any(name))
        refuse(std::string(name) + " goes with many inputs: -outdir DIR INPUT..., or -list -json INPUT...");
    return;
  }
  if (r.catalog && !r.outdir.empty()) refuse("-outdir writes cuts and -list writes nothing: give one of them");
  if (r.catalog && !r.json) refuse("many inputs are listed as JSON, a line each: give -json with -list");
  if (r.catalog && r.opts.every) refuse("-list -every lists one file's pieces: give one input");
  if (r.catalog && !r.report.empty()) refuse("-report goes with -outdir");
  if (r.batch && r.outdir.empty()) refuse("many inputs are cut into a folder: give -outdir DIR");
}

}  // namespace

std::vector<std::string> option_names() {
  std::vector<std::string> names;
  for (const command_option& o : command_options) names.push_back(o.name);
  return names;
}

parse_result parse_command_line(int argc, char** argv) {
  parse_result r;
  if (present("-ver", argc, argv) || present("--version", argc, argv)) {
    r.out_text = std::string(version_text) + "\n";
    return r;
  }
  if (present("--help", argc, argv) || present("-h", argc, argv)) {
    r.status = present("--help", argc, argv) ? 0 : 1;  // a request for help is no failure
    r.out_text = present("--help", argc, argv) ? help_text() : usage_text();
    return r;
  }
  r.status = 1;
  if (argc < 3) {
    r.err_text = "Error: give an input and an output file\n" + usage_text();
    return r;
  }
  bool list = false, roll = false;
  for (int k = 1; k < argc - 1; k++) {
    list = list || std::string(argv[k]) == "-list";
    roll = roll || std::string(argv[k]) == "-roll";
  }
  int first_input = options_end(argc, argv);
  bool many = names_many_inputs(argc, argv, list, first_input);
  if (many) list = present("-list", argc, argv);
  int files = many ? first_input : list || roll ? argc - 1 : argc - 2;  // where the file names begin
  option_reader reader;
  std::vector<std::string> given;
  try {
    for (int k = 1; k < files; k++) {
      std::string arg = argv[k];
      const command_option* o = find_option(arg);
      if (o == nullptr) refuse_unknown(arg);
      if (!o->takes_value) {
        set_switch(r, *o);
        continue;
      }
      // The value would be a file name: the value, or the file, is missing.
      if (k + 1 >= files && many) refuse(arg + " needs a value");
      if (k + 1 >= files)
        refuse(arg + " needs a value, or the " +
               (list || roll ? "input file is missing (the last argument is the input)"
                             : "output file is missing (the last two arguments are the input and the output)"));
      std::string value = argv[++k];
      if (arg == "-roll")
        r.roll = value;
      else if (arg == "-rollwidth")
        r.roll_width = pixels(arg.c_str(), value);
      else if (!read_many_inputs_option(r, arg, value))
        reader.read_value(r.opts, arg, value);
      given.push_back(arg);
    }
    if (r.list && r.roll) refuse("-roll draws the file and -list lists it: give one of them");
    if (!r.roll && std::find(given.begin(), given.end(), "-rollwidth") != given.end())
      refuse("-rollwidth goes with -roll");
    if (r.roll && many) refuse("-roll draws one file: give one input, without -outdir or -files-from");
    if (r.json && !r.list) refuse("-json goes with -list");
    r.batch = many && !r.list;
    r.catalog = many && r.list;
    check_many_inputs(r, given);
    if (r.opts.every && r.json) refuse("-list -every lists the pieces as text: give -json without -every");
    reader.finish(r.opts);
  } catch (const bad_value& bad) {
    r.err_text = "Error: " + bad.text + "\n";
    return r;
  }
  r.status = 0;
  if (many) {
    r.inputs.assign(argv + files, argv + argc);
    r.proceed = true;
    return r;
  }
  r.input = argv[files];
  if (!list && !roll) r.output = argv[argc - 1];
  r.proceed = true;
  return r;
}

}  // namespace tracksnip
