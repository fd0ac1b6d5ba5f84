// The command line. The last two arguments are the input and the output (with -list, the last
// one is the input); every argument before them is an option (a switch, or a name followed by its
// value), and the last occurrence of an option wins. -ver and -h (with their long forms) are
// looked up over the whole line first. A mistake ends the run with a message that says what was
// wrong.
#include "cli/options.h"

#include <algorithm>
#include <string>
#include <vector>

#include "api/given_options.h"
#include "api/option_values.h"
#include "cli/help.h"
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
  bool list = false;
  for (int k = 1; k < argc - 1; k++) list = list || std::string(argv[k]) == "-list";
  int files = list ? argc - 1 : argc - 2;  // where the file names begin
  option_reader reader;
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
      if (k + 1 >= files)
        refuse(arg + " needs a value, or the " +
               (list ? "input file is missing (the last argument is the input)"
                     : "output file is missing (the last two arguments are the input and the output)"));
      reader.read_value(r.opts, arg, argv[++k]);
    }
    if (r.json && !r.list) refuse("-json goes with -list");
    if (r.opts.every && r.json) refuse("-list -every lists the pieces as text: give -json without -every");
    reader.finish(r.opts);
  } catch (const bad_value& bad) {
    r.err_text = "Error: " + bad.text + "\n";
    return r;
  }
  r.status = 0;
  r.input = argv[files];
  if (!list) r.output = argv[argc - 1];
  r.proceed = true;
  return r;
}

}  // namespace tracksnip
