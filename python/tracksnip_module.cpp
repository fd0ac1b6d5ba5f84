// The Python module tracksnip: the library's cut into memory, cut between files, cut into pieces
// (into files or into memory), the batch into a folder and listing, with the options as keyword arguments; the GIL is
// released while a run goes, so threads cut at once.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>
#include <pybind11/stl/filesystem.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <variant>
#include <vector>

#include "tracksnip/tracksnip.h"

namespace py = pybind11;

namespace {

using replace_triple = std::optional<std::tuple<int, int, int>>;

// The keywords every cutting function takes.
struct cut_keywords {
  std::optional<py::iterable> tracks, channels, exclude_tracks, exclude_channels;
  py::object start, end;
  std::string unit;
  std::optional<std::string> marker_start, marker_end;
  replace_triple replace;
  bool chase, restrike, trim, nofiller;
};

// Raises tracksnip.Error with message, and the place in the input it is about as its track (from
// 1) and offset (the byte), each None where the error has none.
[[noreturn]] void raise_error(const std::string& message, int track, std::optional<std::int64_t> offset) {
  py::object type = py::module_::import("tracksnip").attr("Error");
  py::object error = type(message);
  error.attr("track") = track > 0 ? py::object(py::int_(track)) : py::none();
  error.attr("offset") = offset ? py::object(py::int_(*offset)) : py::none();
  PyErr_SetObject(type.ptr(), error.ptr());
  throw py::error_already_set();
}

// The numbers of an iterable as the command line's list ("3,1,10"); TypeError for an item that
// is not an int.
std::string list_text(const py::iterable& items, const char* name) {
  std::string text;
  for (py::handle item : items) {
    if (!py::isinstance<py::int_>(item)) throw py::type_error(std::string(name) + " must hold ints");
    if (!text.empty()) text += ',';
    text += py::str(py::int_(py::reinterpret_borrow<py::object>(item))).cast<std::string>();
  }
  return text;
}

// A bound's option for its end in each unit, and the values it takes.
struct bound_unit {
  const char* unit;
  const char *start_option, *end_option;
  bool takes_float, takes_str;
  const char* kinds;  // said when a value is none of them
};
constexpr bound_unit bound_units[] = {
    {"ticks", "-from", "-to", false, false, "an int"},
    {"seconds", "-fromsec", "-tosec", true, true, "an int, a float or a str such as \"1:30\""},
    {"beats", "-frombeat", "-tobeat", true, false, "an int or a float"},
    {"bars", "-frombar", "-tobar", false, true, "an int or a str such as \"9:3\""},
};

const bound_unit& unit_named(const std::string& unit) {
  for (const bound_unit& u : bound_units)
    if (unit == u.unit) return u;
  throw py::value_error("unit must be 'ticks', 'seconds', 'beats' or 'bars', not '" + unit + "'");
}

// A bound's value as the command line's text: an int's digits, a float's decimal (that of its
// shortest repr, so that 10.1 is 10.1 seconds), a str as it is; TypeError for a value the unit
// does not take.
std::string bound_text(const py::object& value, const bound_unit& unit, const char* name) {
  bool is_int = py::isinstance<py::int_>(value), is_float = py::isinstance<py::float_>(value);
  bool is_str = py::isinstance<py::str>(value);
  if (!(is_int || (is_float && unit.takes_float) || (is_str && unit.takes_str)))
    throw py::type_error(std::string(name) + " must be " + unit.kinds + " when unit is '" + unit.unit + "'");
  if (is_str) return value.cast<std::string>();
  if (is_int) return py::str(value).cast<std::string>();
  py::object decimal = py::module_::import("decimal").attr("Decimal")(py::repr(value));
  return decimal.attr("__format__")("f").cast<std::string>();
}

// The options the keywords give, as the command line's options of the same meaning, read and
// checked by the library as it reads the command line's (after those given, -every and -hop): its
// refusal is a tracksnip.Error.
tracksnip::options make_options(const cut_keywords& k, std::vector<tracksnip::given_option> given = {}) {
  auto give = [&](const char* option, const std::string& value) { given.push_back({option, value}); };
  if (k.tracks) give("-trks", list_text(*k.tracks, "tracks"));
  if (k.exclude_tracks) give("-notrks", list_text(*k.exclude_tracks, "exclude_tracks"));
  if (k.channels) give("-chns", list_text(*k.channels, "channels"));
  if (k.exclude_channels) give("-nochns", list_text(*k.exclude_channels, "exclude_channels"));
  const bound_unit& unit = unit_named(k.unit);
  if (!k.start.is_none()) give(unit.start_option, bound_text(k.start, unit, "start"));
  if (k.marker_start) give("-frommarker", *k.marker_start);
  if (!k.end.is_none()) give(unit.end_option, bound_text(k.end, unit, "end"));
  if (k.marker_end) give("-tomarker", *k.marker_end);
  if (k.replace) {
    auto [trk, loc, val] = *k.replace;
    give("-replace", std::to_string(trk) + "," + std::to_string(loc) + "," + std::to_string(val));
  }
  std::string error;
  std::optional<tracksnip::options> o = tracksnip::read_options(given, error);
  if (!o) raise_error(error, 0, std::nullopt);
  o->chase = k.chase;
  o->restrike = k.restrike;
  o->trim = k.trim;
  o->nofiller = k.nofiller;
  return *o;
}

// Defines name(leading arguments..., *, tracks=None, channels=None, start=None, end=None,
// unit="ticks", marker_start=None, marker_end=None, replace=None, chase=False, restrike=False,
// trim=False, nofiller=False, exclude_tracks=None, exclude_channels=None): body gets the
// keywords, then the leading arguments. Every function that cuts takes its keywords from here.
template <class Result, class... Leading, class... LeadingArgs>
void def_cutting(py::module_& m, const char* name, Result (*body)(const cut_keywords&, Leading...), const char* doc,
                 LeadingArgs... leading_args) {
  m.def(
      name,
      [body](Leading... leading, const std::optional<py::iterable>& tracks, const std::optional<py::iterable>& channels,
             const py::object& start, const py::object& end, const std::string& unit,
             const std::optional<std::string>& marker_start, const std::optional<std::string>& marker_end,
             const replace_triple& replace, bool chase, bool restrike, bool trim, bool nofiller,
             const std::optional<py::iterable>& exclude_tracks, const std::optional<py::iterable>& exclude_channels) {
        cut_keywords k{tracks,     channels, exclude_tracks, exclude_channels, start, end,     unit, marker_start,
                       marker_end, replace,  chase,          restrike,         trim,  nofiller};
        return body(k, leading...);
      },
      leading_args..., py::kw_only(), py::arg("tracks") = py::none(), py::arg("channels") = py::none(),
      py::arg("start") = py::none(), py::arg("end") = py::none(), py::arg("unit") = "ticks",
      py::arg("marker_start") = py::none(), py::arg("marker_end") = py::none(), py::arg("replace") = py::none(),
      py::arg("chase") = false, py::arg("restrike") = false, py::arg("trim") = false, py::arg("nofiller") = false,
      py::arg("exclude_tracks") = py::none(), py::arg("exclude_channels") = py::none(), doc);
}

// Lines as one Python message, one line end between them.
std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += (text.empty() ? "" : "\n") + line;
  return text;
}

// What the run printed beside its outcome (its warnings) is given as one tracksnip.Warning; a
// run that did not complete then raises tracksnip.Error with its error.
void report(const tracksnip::result& r) {
  if (!r.warnings.empty()) {
    py::object warning = py::module_::import("tracksnip").attr("Warning");
    if (PyErr_WarnEx(warning.ptr(), joined(r.warnings).c_str(), 1) < 0) throw py::error_already_set();
  }
  if (r.error) raise_error(r.error->message, r.error->track, r.error->offset);
}

// An input this small is cut in less time than handing the GIL to a waiting thread and taking it
// back costs, so it keeps the GIL. On the corpus (bench/python_threads.py, eight threads cutting
// batches of files), any limit from 2 to 32 KiB took a third off the time of releasing it always.
constexpr std::size_t gil_release_size = 8192;

py::bytes cut(const cut_keywords& k, const py::bytes& data) {
  tracksnip::options opts = make_options(k);
  // The caller holds data, an immutable bytes object, for the whole call: its buffer stays put.
  std::string_view input = data;
  std::optional<py::gil_scoped_release> released;
  if (input.size() >= gil_release_size) released.emplace();
  tracksnip::result r = tracksnip::cut(opts, {reinterpret_cast<const std::uint8_t*>(input.data()), input.size()});
  released.reset();
  report(r);
  return {reinterpret_cast<const char*>(r.bytes.data()), r.bytes.size()};
}

double cut_file(const cut_keywords& k, const std::filesystem::path& src, const std::filesystem::path& dst) {
  tracksnip::options opts = make_options(k);
  tracksnip::result r;
  {
    py::gil_scoped_release released;
    r = tracksnip::cut_file(opts, src.string(), dst.string());
  }
  report(r);
  return r.duration;
}

// The options of a split as the command line gives them: -every, and -hop and -maxpieces when given.
std::vector<tracksnip::given_option> piece_options(const std::string& every, const std::optional<std::string>& hop,
                                                   const std::optional<long long>& max_pieces) {
  std::vector<tracksnip::given_option> options{{"-every", every}};
  if (hop) options.push_back({"-hop", *hop});
  if (max_pieces) options.push_back({"-maxpieces", std::to_string(*max_pieces)});
  return options;
}

// The cut in pieces of every (as -every: "10s", "1:30", "8bars", "16beats", "1920ticks",
// "marker"), a piece starting every hop when it is given (as -hop), from the file src into the
// files that pattern names with its one %d (or %03d) for the piece number. Returns a list of
// (file name, seconds), one per piece, as the program prints them; what it printed on the error
// stream beside them is issued as a tracksnip.Warning.
py::list cut_pieces(const cut_keywords& k, const std::filesystem::path& src, const std::filesystem::path& pattern,
                    const std::string& every, const std::optional<std::string>& hop,
                    const std::optional<long long>& max_pieces) {
  tracksnip::options opts = make_options(k, piece_options(every, hop, max_pieces));
  tracksnip::result r;
  {
    py::gil_scoped_release released;
    r = tracksnip::cut_pieces(opts, src.string(), pattern.string());
  }
  report(r);
  py::list pieces;
  for (const tracksnip::piece& p : r.pieces) pieces.append(py::make_tuple(p.name, p.seconds));
  return pieces;
}

// The same split of a MIDI file held in memory (with hop, as cut_pieces), nothing written: a
// list of (name, seconds, bytes), one per piece, each piece's bytes those cut_pieces writes into
// its file; the names from pattern as cut_pieces makes them, or without one the piece numbers.
py::list pieces(const cut_keywords& k, const py::bytes& data, const std::string& every,
                const std::optional<std::string>& pattern, const std::optional<std::string>& hop,
                const std::optional<long long>& max_pieces) {
  tracksnip::options opts = make_options(k, piece_options(every, hop, max_pieces));
  std::string_view input = data;
  tracksnip::result r;
  {
    py::gil_scoped_release released;
    r = tracksnip::split(opts, {reinterpret_cast<const std::uint8_t*>(input.data()), input.size()},
                         pattern.value_or(""));
  }
  report(r);
  py::list out;
  for (const tracksnip::piece& p : r.pieces)
    out.append(
        py::make_tuple(p.name, p.seconds, py::bytes(reinterpret_cast<const char*>(p.bytes.data()), p.bytes.size())));
  return out;
}

// The JSON listing as a dict: of the file's bytes or of the file named so (whose name the
// listing gives), or with a cut's keywords of what that cut would write. A damaged file is
// listed as far as it reads (its warnings say why); a file that is no MIDI file, or a cut that
// fails, raises tracksnip.Error.
py::object listing(const cut_keywords& k, const std::variant<py::bytes, std::filesystem::path>& data) {
  tracksnip::options opts = make_options(k);
  tracksnip::result r;
  if (const py::bytes* bytes = std::get_if<py::bytes>(&data)) {
    std::string_view input = *bytes;
    py::gil_scoped_release released;
    r = tracksnip::list(opts, {reinterpret_cast<const std::uint8_t*>(input.data()), input.size()}, true);
  } else {
    std::string name = std::get<std::filesystem::path>(data).string();
    py::gil_scoped_release released;
    r = tracksnip::list_file(opts, name, true);
  }
  if (r.error) report(r);
  return py::module_::import("json").attr("loads")(r.out_text);
}

// A batch's result for one input as a dict, the keys and values of its line in -report.
py::dict file_result_dict(const tracksnip::file_result& f) {
  py::dict d;
  d["input"] = f.input;
  d["output"] = f.output;
  d["status"] = f.written ? "written" : "failed";
  // In six decimals, as the report writes the length.
  d["seconds"] = f.written ? py::module_::import("builtins").attr("round")(f.seconds, 6) : py::none();
  d["warnings"] = f.warnings;
  if (f.error) {
    py::dict e;
    e["message"] = f.error->message;
    e["track"] = f.error->track > 0 ? py::object(py::int_(f.error->track)) : py::none();
    e["offset"] = f.error->offset ? py::object(py::int_(*f.error->offset)) : py::none();
    d["error"] = e;
  } else {
    d["error"] = py::none();
  }
  return d;
}

// The batch of tracksnip -outdir: every input (a file, or a folder searched for MIDI files; one
// path or an iterable of them) cut into outdir, jobs at once, with every (and hop and max_pieces,
// as cut_pieces takes them) in pieces. Returns a dict for each input, in input order; a mistake,
// or a batch refused before any input is read, raises tracksnip.Error.
py::list cut_files(const cut_keywords& k, const py::object& inputs, const std::filesystem::path& outdir,
                   std::optional<int> jobs, const std::optional<std::string>& every,
                   const std::optional<std::string>& hop, const std::optional<long long>& max_pieces) {
  tracksnip::options opts =
      make_options(k, every ? piece_options(*every, hop, max_pieces) : std::vector<tracksnip::given_option>{});
  if (jobs && *jobs < 1) raise_error("jobs must be 1 or more, as -j", 0, std::nullopt);
  // One path (str or os.PathLike) or an iterable of them.
  py::object fspath = py::module_::import("os").attr("fspath");
  std::vector<std::string> names;
  if (py::isinstance<py::str>(inputs) || py::hasattr(inputs, "__fspath__"))
    names.push_back(fspath(inputs).cast<std::string>());
  else
    for (py::handle item : inputs) names.push_back(fspath(item).cast<std::string>());
  tracksnip::batch_result b;
  {
    py::gil_scoped_release released;
    b = tracksnip::cut_files(opts, names, outdir.string(), jobs.value_or(0));
  }
  if (b.error) raise_error(b.error->message, 0, std::nullopt);
  py::list files;
  for (const tracksnip::file_result& f : b.files) files.append(file_result_dict(f));
  return files;
}

// The piano roll of a MIDI file held in memory as SVG text, width pixels wide, as tracksnip
// -roll draws it; every, when given, draws the pieces of -every. A damaged file is drawn as far
// as it reads (its warnings given as a tracksnip.Warning); a file that is no MIDI file raises
// tracksnip.Error.
std::string roll(const cut_keywords& k, const py::bytes& data, int width, const std::optional<std::string>& every) {
  std::vector<tracksnip::given_option> lengths;
  if (every) lengths.push_back({"-every", *every});
  tracksnip::options opts = make_options(k, lengths);
  std::string_view input = data;
  tracksnip::result r;
  {
    py::gil_scoped_release released;
    r = tracksnip::roll(opts, {reinterpret_cast<const std::uint8_t*>(input.data()), input.size()}, width);
  }
  report(r);
  return r.out_text;
}

}  // namespace

PYBIND11_MODULE(tracksnip, m) {
  m.doc() =
      "Cut tracks, channels and time intervals out of Standard MIDI Files, as the tracksnip "
      "program does. The GIL is released during a cut (for cut, of an input of 8 KiB or more), so "
      "threads cut several files at once.";
  m.attr("__version__") = TRACKSNIP_VERSION;
  py::dict error_place;  // an Error says no place in the input unless it is given one
  error_place["track"] = py::none();
  error_place["offset"] = py::none();
  PyObject* error = PyErr_NewExceptionWithDoc(
      "tracksnip.Error",
      "A mistake in the options, or a run that did not complete; the message is the program's, without\n"
      "\"Error: \". track (from 1) and offset (the byte) say where in the input it lies, or are None.",
      PyExc_Exception, error_place.ptr());
  if (!error) throw py::error_already_set();
  m.attr("Error") = py::reinterpret_steal<py::object>(error);
  PyObject* warning = PyErr_NewExceptionWithDoc(
      "tracksnip.Warning", "What a complete cut printed beside its duration (the program's warnings).",
      PyExc_UserWarning, nullptr);
  if (!warning) throw py::error_already_set();
  m.attr("Warning") = py::reinterpret_steal<py::object>(warning);

  def_cutting(m, "cut", &cut,
              "The cut of a MIDI file held in memory; returns the output file's bytes.\n\n"
              "tracks, channels: iterables of numbers counted from 1 (as -trks, -chns); all when None.\n"
              "start, end: the interval's bounds in unit, \"ticks\" (ints, as -from, -to), \"seconds\"\n"
              "(also \"1:30\", as -fromsec, -tosec), \"beats\" (quarter notes, as -frombeat, -tobeat)\n"
              "or \"bars\" (a bar from 1 or \"9:3\" for bar 9 beat 3, as -frombar, -tobar).\n"
              "marker_start, marker_end: a bound at a marker, by its text (as -frommarker, -tomarker).\n"
              "replace: (trk, loc, val), copy the tracks but set byte loc of track trk (from 0).\n"
              "Raises tracksnip.Error with the program's message for a mistake in the keywords, which\n"
              "names the option that says the same, and when the cut fails.",
              py::arg("data"));
  def_cutting(m, "cut_file", &cut_file,
              "The cut from the file src into the file dst, as the program runs it (\"-\" is standard\n"
              "input or output; dst is replaced only after a complete run). Returns the interval's\n"
              "length in seconds. The keywords are those of cut; failures raise tracksnip.Error.",
              py::arg("src"), py::arg("dst"));
  def_cutting(m, "cut_pieces", &cut_pieces,
              "The cut in consecutive pieces of every (\"10s\", \"1:30\", \"8bars\", \"16beats\",\n"
              "\"1920ticks\", \"marker\"), from the file src into the files that pattern names with its\n"
              "one %d or %0Nd for the piece number (as tracksnip -every); with hop, a piece starts every\n"
              "hop (as -hop). Each piece is the cut with the same keywords and the piece's bounds; more\n"
              "than max_pieces pieces (10000 without it, as -maxpieces) are refused before any is written.\n"
              "Returns a list of (file name, length in seconds); mistakes and failures raise\n"
              "tracksnip.Error.",
              py::arg("src"), py::arg("pattern"), py::arg("every"), py::arg("hop") = py::none(),
              py::arg("max_pieces") = py::none());
  def_cutting(m, "pieces", &pieces,
              "The same split of a MIDI file held in memory, nothing written: a list of (name, length in\n"
              "seconds, bytes), one per piece, each piece's bytes the file cut_pieces writes for it. The\n"
              "names come from pattern as cut_pieces makes them, or without one are the piece numbers;\n"
              "hop and max_pieces as cut_pieces takes them. Mistakes and failures raise tracksnip.Error.",
              py::arg("data"), py::arg("every"), py::arg("pattern") = py::none(), py::arg("hop") = py::none(),
              py::arg("max_pieces") = py::none());
  def_cutting(m, "cut_files", &cut_files,
              "The cut of every input into the folder outdir, as tracksnip -outdir: an input is a file\n"
              "or a folder searched for .mid, .midi, .kar, .smf and .rmi files; its output is outdir plus\n"
              "its path below that folder (a file: its name). jobs: files at once (None: every core);\n"
              "every (hop, max_pieces): pieces STEM-%03d.mid, as cut_pieces. Returns a dict for each input,\n"
              "in order, as -report writes it: input, output, status (\"written\" or \"failed\"), seconds,\n"
              "warnings and error (None, or message, track and offset). A failed input never stops the\n"
              "others; a batch refused before any input is read raises tracksnip.Error.",
              py::arg("inputs"), py::arg("outdir"), py::arg("jobs") = py::none(), py::arg("every") = py::none(),
              py::arg("hop") = py::none(), py::arg("max_pieces") = py::none());
  def_cutting(m, "listing", &listing,
              "The listing of a MIDI file, its bytes or its name (a str or an os.PathLike), as the dict\n"
              "of tracksnip -list -json (its keys are in the manual); with a cut's keywords, the\n"
              "listing of what that cut writes.",
              py::arg("data"));
  def_cutting(m, "roll", &roll,
              "The piano roll of a MIDI file held in memory, as the SVG text of tracksnip -roll, width\n"
              "pixels wide (400 to 10000); with a cut's keywords the cut's interval is shaded and\n"
              "what it leaves out greyed, with every (as cut_pieces takes it) the pieces drawn.",
              py::arg("data"), py::arg("width") = 1600, py::arg("every") = py::none());
}
