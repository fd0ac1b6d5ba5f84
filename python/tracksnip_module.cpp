// The Python module tracksnip: the library's cut into memory, cut between files, cut into pieces
// (into files or into memory) and listing, with the options as keyword arguments; the GIL is released while a run goes,
// so threads cut at once.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>
#include <pybind11/stl/filesystem.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <variant>
#include <vector>

#include "tracksnip/tracksnip.h"

namespace py = pybind11;

namespace {

// A run that did not complete; pybind11 raises it as tracksnip.Error.
struct run_failed : std::runtime_error {
  using std::runtime_error::runtime_error;
};

using bound = std::optional<std::variant<py::int_, py::float_>>;
using replace_triple = std::optional<std::tuple<int, int, int>>;

// The switches and exclusions of a cut, as the command line's -chase, -restrike, -trim,
// -nofiller, -notrks and -nochns.
struct cut_flags {
  bool chase, restrike, trim, nofiller;
  std::optional<py::iterable> exclude_tracks, exclude_channels;
};

// An int that fits the 32-bit fields of the options; ValueError for one that does not.
std::int32_t int32_of(py::handle value, const char* name) {
  int overflow = 0;
  long long v = PyLong_AsLongLongAndOverflow(value.ptr(), &overflow);
  if (v == -1 && PyErr_Occurred()) throw py::error_already_set();
  if (overflow != 0 || v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
    throw py::value_error(std::string(name) + " is out of range");
  return static_cast<std::int32_t>(v);
}

// The track or channel numbers of an iterable; TypeError for an item that is not an int.
std::vector<int> numbers_of(const std::optional<py::iterable>& items, const char* name) {
  std::vector<int> out;
  if (!items) return out;
  for (py::handle item : *items) {
    if (!py::isinstance<py::int_>(item)) throw py::type_error(std::string(name) + " must hold ints");
    out.push_back(int32_of(item, name));
  }
  return out;
}

// A bound in ticks: an int of 0 or more.
std::int32_t ticks_of(const std::variant<py::int_, py::float_>& value, const char* name) {
  if (!std::holds_alternative<py::int_>(value))
    throw py::type_error(std::string(name) + " must be an int when unit is 'ticks'");
  std::int32_t tick = int32_of(std::get<py::int_>(value), name);
  if (tick < 0) throw py::value_error(std::string(name) + " must be 0 or more");
  return tick;
}

// A bound in seconds or beats: an int or a float of 0 or more.
double real_of(const std::variant<py::int_, py::float_>& value, const char* name) {
  py::handle h = std::visit([](const auto& v) -> py::handle { return v; }, value);
  double d = PyFloat_AsDouble(h.ptr());
  if (d == -1.0 && PyErr_Occurred()) throw py::error_already_set();
  if (!(d >= 0)) throw py::value_error(std::string(name) + " must be 0 or more");
  return d;
}

// A bound in seconds, exactly: an int as it is, a float as the decimal of its shortest repr
// (10.1 is 10.1 seconds), an infinity as the latest time a bound holds; rounded down to the
// nanosecond as parse_seconds rounds a text.
tracksnip::bound::seconds seconds_of(const std::variant<py::int_, py::float_>& value, const char* name) {
  double real = real_of(value, name);
  if (std::isinf(real)) return {std::numeric_limits<std::int64_t>::max()};
  py::object decimal =
      std::holds_alternative<py::int_>(value)
          ? py::str("{:d}").format(std::get<py::int_>(value))
          : py::module_::import("decimal").attr("Decimal")(py::repr(py::float_(real))).attr("__format__")("f");
  std::optional<tracksnip::bound::seconds> time = tracksnip::parse_seconds(decimal.cast<std::string>());
  if (!time) throw py::value_error(std::string(name) + " must be a number of seconds");
  return *time;
}

// One end in the unit.
tracksnip::bound bound_of(const std::variant<py::int_, py::float_>& value, const std::string& unit, const char* name) {
  if (unit == "ticks") return {tracksnip::bound::ticks{ticks_of(value, name)}};
  if (unit == "seconds") return {seconds_of(value, name)};
  return {tracksnip::bound::beats{real_of(value, name)}};
}

// The options that the keywords of every cutting function give, as the command line would:
// tracks and channels counted from 1, the bounds in the unit, replace as (trk, loc, val).
tracksnip::options make_options(const std::optional<py::iterable>& tracks, const std::optional<py::iterable>& channels,
                                const bound& start, const bound& end, const std::string& unit,
                                const replace_triple& replace, const cut_flags& flags) {
  tracksnip::options o;
  o.tracks = numbers_of(tracks, "tracks");
  o.channels = numbers_of(channels, "channels");
  o.exclude_tracks = numbers_of(flags.exclude_tracks, "exclude_tracks");
  o.exclude_channels = numbers_of(flags.exclude_channels, "exclude_channels");
  o.chase = flags.chase;
  o.restrike = flags.restrike;
  o.trim = flags.trim;
  o.nofiller = flags.nofiller;
  if (unit != "ticks" && unit != "seconds" && unit != "beats")
    throw py::value_error("unit must be 'ticks', 'seconds' or 'beats', not '" + unit + "'");
  if (start) o.start = bound_of(*start, unit, "start");
  if (end) o.end = bound_of(*end, unit, "end");
  if (replace) {
    auto [trk, loc, val] = *replace;
    o.replace = tracksnip::options::replace_request{trk, loc, val};
  }
  return o;
}

// Defines name(leading arguments..., *, tracks=None, channels=None, start=None, end=None,
// unit="ticks", replace=None, chase=False, restrike=False, trim=False, nofiller=False,
// exclude_tracks=None, exclude_channels=None): body gets the options the keywords make, then
// the leading arguments. Every function that cuts takes its keywords from here.
template <class Result, class... Leading, class... LeadingArgs>
void def_cutting(py::module_& m, const char* name, Result (*body)(const tracksnip::options&, Leading...),
                 const char* doc, LeadingArgs... leading_args) {
  m.def(
      name,
      [body](Leading... leading, const std::optional<py::iterable>& tracks, const std::optional<py::iterable>& channels,
             const bound& start, const bound& end, const std::string& unit, const replace_triple& replace, bool chase,
             bool restrike, bool trim, bool nofiller, const std::optional<py::iterable>& exclude_tracks,
             const std::optional<py::iterable>& exclude_channels) {
        cut_flags flags{chase, restrike, trim, nofiller, exclude_tracks, exclude_channels};
        return body(make_options(tracks, channels, start, end, unit, replace, flags), leading...);
      },
      leading_args..., py::kw_only(), py::arg("tracks") = py::none(), py::arg("channels") = py::none(),
      py::arg("start") = py::none(), py::arg("end") = py::none(), py::arg("unit") = "ticks",
      py::arg("replace") = py::none(), py::arg("chase") = false, py::arg("restrike") = false, py::arg("trim") = false,
      py::arg("nofiller") = false, py::arg("exclude_tracks") = py::none(), py::arg("exclude_channels") = py::none(),
      doc);
}

// A printed text as a Python message: without its last line end.
std::string message_of(std::string text) {
  if (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

// Lines as one Python message, one line end between them.
std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += (text.empty() ? "" : "\n") + line;
  return text;
}

// A run that did not complete raises tracksnip.Error with what it printed on the error stream:
// its warnings, then its error's lines. Of a complete run, the warnings are given as one
// tracksnip.Warning.
void report(const tracksnip::result& r) {
  if (r.error) {
    std::vector<std::string> lines = r.warnings;
    lines.push_back(r.error->text);
    throw run_failed(joined(lines));
  }
  if (r.warnings.empty()) return;
  py::object warning = py::module_::import("tracksnip").attr("Warning");
  if (PyErr_WarnEx(warning.ptr(), joined(r.warnings).c_str(), 1) < 0) throw py::error_already_set();
}

// An input this small is cut in less time than handing the GIL to a waiting thread and taking it
// back costs, so it keeps the GIL. On the corpus (bench/python_threads.py, eight threads cutting
// batches of files), any limit from 2 to 32 KiB took a third off the time of releasing it always.
constexpr std::size_t gil_release_size = 8192;

py::bytes cut(const tracksnip::options& opts, const py::bytes& data) {
  // The caller holds data, an immutable bytes object, for the whole call: its buffer stays put.
  std::string_view input = data;
  std::optional<py::gil_scoped_release> released;
  if (input.size() >= gil_release_size) released.emplace();
  tracksnip::result r = tracksnip::cut(opts, {reinterpret_cast<const std::uint8_t*>(input.data()), input.size()});
  released.reset();
  report(r);
  return {reinterpret_cast<const char*>(r.bytes.data()), r.bytes.size()};
}

double cut_file(const tracksnip::options& opts, const std::filesystem::path& src, const std::filesystem::path& dst) {
  tracksnip::result r;
  {
    py::gil_scoped_release released;
    r = tracksnip::cut_file(opts, src.string(), dst.string());
  }
  report(r);
  return r.duration;
}

// The cut in pieces of every (as -every: "10s", "1:30", "8bars", "16beats", "1920ticks") from the
// file src into the files that pattern names with its one %d (or %03d) for the piece number.
// Returns a list of (file name, seconds), one per piece, as the program prints them; what it
// printed on the error stream beside them is issued as a tracksnip.Warning.
py::list cut_pieces(const tracksnip::options& base, const std::filesystem::path& src,
                    const std::filesystem::path& pattern, const std::string& every) {
  tracksnip::options opts = base;
  std::string error;
  opts.every = tracksnip::parse_piece_length(every, error);
  if (!opts.every) throw py::value_error(message_of(error));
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

// The same split of a MIDI file held in memory, nothing written: a list of (name, seconds, bytes),
// one per piece, each piece's bytes those cut_pieces writes into its file; the names from
// pattern as cut_pieces makes them, or without one the piece numbers ("1", "2", ...).
py::list pieces(const tracksnip::options& base, const py::bytes& data, const std::string& every,
                const std::optional<std::string>& pattern) {
  tracksnip::options opts = base;
  std::string error;
  opts.every = tracksnip::parse_piece_length(every, error);
  if (!opts.every) throw py::value_error(message_of(error));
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

// The JSON listing as a dict: of the file, or with a cut's keywords of what that cut would
// write. A damaged file is listed as far as it reads (its warnings say why); a file that is no
// MIDI file, or a cut that fails, raises tracksnip.Error.
py::object listing(const tracksnip::options& opts, const py::bytes& data) {
  std::string_view input = data;
  tracksnip::result r;
  {
    py::gil_scoped_release released;
    r = tracksnip::list(opts, {reinterpret_cast<const std::uint8_t*>(input.data()), input.size()}, true);
  }
  if (r.error) report(r);
  return py::module_::import("json").attr("loads")(r.out_text);
}

}  // namespace

PYBIND11_MODULE(tracksnip, m) {
  m.doc() =
      "Cut tracks, channels and time intervals out of Standard MIDI Files, as the tracksnip "
      "program does. The GIL is released during a cut (for cut, of an input of 8 KiB or more), so "
      "threads cut several files at once.";
  m.attr("__version__") = TRACKSNIP_VERSION;
  py::register_exception<run_failed>(m, "Error", PyExc_Exception);
  m.attr("Error").attr("__doc__") = "A cut that did not complete; the message is the program's.";
  PyObject* warning = PyErr_NewExceptionWithDoc(
      "tracksnip.Warning", "What a complete cut printed beside its duration (the program's warnings).",
      PyExc_UserWarning, nullptr);
  if (!warning) throw py::error_already_set();
  m.attr("Warning") = py::reinterpret_steal<py::object>(warning);

  def_cutting(m, "cut", &cut,
              "The cut of a MIDI file held in memory; returns the output file's bytes.\n\n"
              "tracks, channels: iterables of numbers counted from 1 (as -trks, -chns); all when None.\n"
              "start, end: the interval's bounds in unit, \"ticks\" (ints, as -from, -to), \"seconds\"\n"
              "(as -fromsec, -tosec) or \"beats\" (quarter notes, as -frombeat, -tobeat).\n"
              "replace: (trk, loc, val), copy the tracks but set byte loc of track trk (from 0).\n"
              "Raises tracksnip.Error with the program's message when the cut fails.",
              py::arg("data"));
  def_cutting(m, "cut_file", &cut_file,
              "The cut from the file src into the file dst, as the program runs it (\"-\" is standard\n"
              "input or output; dst is replaced only after a complete run). Returns the interval's\n"
              "length in seconds. The keywords are those of cut; failures raise tracksnip.Error.",
              py::arg("src"), py::arg("dst"));
  def_cutting(m, "cut_pieces", &cut_pieces,
              "The cut in consecutive pieces of every (\"10s\", \"1:30\", \"8bars\", \"16beats\",\n"
              "\"1920ticks\"), from the file src into the files that pattern names with its one %d or\n"
              "%0Nd for the piece number (as tracksnip -every). Each piece is the cut with the same\n"
              "keywords and the piece's bounds. Returns a list of (file name, length in seconds).\n"
              "ValueError for a length -every refuses; failures raise tracksnip.Error.",
              py::arg("src"), py::arg("pattern"), py::arg("every"));
  def_cutting(m, "pieces", &pieces,
              "The same split of a MIDI file held in memory, nothing written: a list of (name, length in\n"
              "seconds, bytes), one per piece, each piece's bytes the file cut_pieces writes for it. The\n"
              "names come from pattern as cut_pieces makes them, or without one are the piece numbers.\n"
              "ValueError for a length -every refuses; failures raise tracksnip.Error.",
              py::arg("data"), py::arg("every"), py::arg("pattern") = py::none());
  def_cutting(m, "listing", &listing,
              "The listing of a MIDI file held in memory, as the dict of tracksnip -list -json (its\n"
              "keys are in the manual); with a cut's keywords, the listing of what that cut writes.",
              py::arg("data"));
}
