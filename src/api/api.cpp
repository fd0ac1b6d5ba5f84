// The library's entry points: a run into memory, a run between files, a split into pieces,
// listings. Each builds a fresh run context and turns whatever ends the
// run into the result.
#include <cstdio>
#include <new>

#include "api/entry_points.h"
#include "common/errors.h"
#include "common/failure.h"
#include "common/streams.h"
#include "common/text.h"
#include "cut/run.h"
#include "io/files.h"
#include "listing/json_listing.h"
#include "listing/reader.h"
#include "listing/text_format.h"
#include "listing/text_listing.h"
#include "roll/roll.h"
#include "split/memory_pieces.h"
#include "split/piece_files.h"
#include "split/split.h"
#include "tracksnip/tracksnip.h"

namespace tracksnip {

// The lines an error prints: "Error: <message>" (the failures to open a file have no "Error: "),
// and for an error about the input's contents where it lies, in the input named so:
// "  in <input>, track <n>, at byte <offset>" (no track outside the tracks).
static std::string error_lines(const run_failure& f, const std::string& input) {
  std::string text = (f.labelled ? "Error: " : "") + f.message;
  if (!f.about_input) return text;
  text += "\n  in " + shown_file_name(input);
  if (f.track > 0) text += ", track " + std::to_string(f.track);
  if (f.offset) text += ", at byte " + std::to_string(*f.offset);
  return text;
}

// Runs body (which reads the input, writes the output and fills the result's numbers); fills
// the rest of the result from the run's texts and from the error that ended it, if one did,
// which is printed last on the error stream, naming the input as input.
template <class Body>
static result run_guarded(messages& texts, const std::string& input, Body body) {
  result r;
  try {
    body(r);
  } catch (const run_failure& f) {
    r.status = f.status;
    r.error = run_error{f.message, f.track, f.offset, error_lines(f, input)};
  } catch (const std::bad_alloc&) {
    r.status = 1;
    r.error = run_error{"malloc error!", 0, std::nullopt, "Error: malloc error!"};
  }
  if (r.error) texts.err_text += r.error->text + "\n";
  r.out_text = std::move(texts.out_text);
  r.err_text = std::move(texts.err_text);
  r.warnings = std::move(texts.warnings);
  return r;
}

// A cut into memory of the input that attach(smf_input&) opens; the duration line is said only
// with say_duration.
template <class Attach>
static result cut_into_memory(const options& opts, Attach attach, const std::string& name, size_t expected_size,
                              bool say_duration) {
  run_context run(opts);
  std::vector<std::uint8_t> bytes;
  bytes.reserve(expected_size);
  result r = run_guarded(run.texts, name, [&](result& out) {
    attach(run.in);
    byte_sink sink(bytes);
    exact_seconds length = run_sequence(run, sink);
    out.duration = length.to_double();
    if (say_duration) run.texts.say(duration_text(length));
  });
  if (r.status == 0) r.bytes = std::move(bytes);
  return r;
}

result cut(const options& opts, std::span<const std::uint8_t> input) {
  auto from_memory = [&](smf_input& in) { in.attach_memory(input.data(), input.size()); };
  return cut_into_memory(opts, from_memory, "the input", input.size() + 64,
                         true);  // most cuts are no larger than their input
}

result cut_between_files(const options& opts, const std::string& in, const std::string& out, bool remove_on_signals) {
  run_context run(opts);
  return run_guarded(run.texts, input_display_name(in), [&](result& r) {
    input_file input(in);
    output_file output(out, remove_on_signals);
    run.texts.out_to_err = output.is_standard_output();
    run.in.attach_file(input.fd(), input.size());
    exact_seconds length;
    {
      byte_sink sink(output.stream());  // which writes its last chunk before the output is closed
      length = run_sequence(run, sink);
    }
    output.commit();
    r.duration = length.to_double();
    run.texts.say(duration_text(length));
  });
}

result cut_file(const options& opts, const std::string& in, const std::string& out) {
  return cut_between_files(opts, in, out, false);
}

// Where a listing's text goes as it is written; none: into result.out_text.
using listing_stream = std::function<void(std::string_view)>;

// Lists the input that attach(smf_input&) opens, under the name given (none for memory).
template <class Attach>
static result list_input(Attach attach, const std::optional<std::string>& name, bool dry_run, bool json,
                         const listing_stream& out) {
  smf_input in;
  message_buffer msg;
  messages texts;
  texts.out_stream = out;
  return run_guarded(texts, name ? input_display_name(*name) : std::string("the input"), [&](result& r) {
    attach(in);
    std::optional<riff_midi> container = open_riff_midi(in);
    listing file = read_listing(in, msg);
    file.file = name;
    file.dry_run = dry_run;
    file.container = container;
    if (json)
      json_listing(file, texts);
    else
      text_listing(file, texts);
    r.status = file.damaged ? 1 : 0;
    r.duration = file.has_seconds() ? file.tempo.tick_to_seconds(file.length).to_double() : 0.0;
  });
}

// A split needs the pieces' length, and does not patch a byte.
static void check_split(const run_context& run) {
  if (!run.opts.every) fatal("a split needs the pieces' length (-every)");
  if (run.plan.replace) fatal("-every splits a cut and -replace patches a byte: give one of them");
}

// A line for each piece a split would write: its number, its start and end as bar:beat (without
// bars, "-") and m:ss.mmm, and its marker.
static std::string pieces_listing(const run_context& run, const std::vector<planned_piece>& pieces,
                                  tick_count file_end) {
  auto bar_text = [&](tick_count tick) {
    return run.bars.has_bars() ? bar_beat_text(run.bars.at(tick)) : std::string("-");
  };
  size_t width = std::to_string(pieces.size()).size();
  std::string text;
  for (size_t k = 0; k < pieces.size(); k++) {
    tick_count start = pieces[k].bounds.start_tick,
               end = pieces[k].bounds.end_tick < 0 ? file_end : pieces[k].bounds.end_tick;
    std::string line = right_aligned(std::to_string(k + 1), width) + "  " + padded(bar_text(start), 10) + " " +
                       padded(bar_text(end), 10) + "  " + clock_text(run.tempo.tick_to_seconds(start)) + "  " +
                       clock_text(run.tempo.tick_to_seconds(end));
    if (!pieces[k].label.empty()) line += "  " + printable(pieces[k].label, screen_width);
    text += line + "\n";
  }
  return text;
}

// -list with -every: the pieces that the input that attach(smf_input&) opens would be split
// into, and nothing written.
template <class Attach>
static result list_pieces(const options& opts, Attach attach, const std::string& name) {
  run_context run(opts);
  return run_guarded(run.texts, name, [&](result&) {
    check_split(run);
    attach(run.in);
    tick_count file_end = 0;
    std::vector<planned_piece> pieces = plan_split(run, file_end);
    run.texts.say(pieces_listing(run, pieces, file_end));
  });
}

// The listing of what the cut would write: the cut in memory, then its output listed. The cut's
// warnings come first on the error stream; a failed cut, with its texts, is the outcome.
static result list_cut(result cut_result, const std::optional<std::string>& name, bool json,
                       const listing_stream& out) {
  if (cut_result.status != 0) return cut_result;
  const std::vector<std::uint8_t>& bytes = cut_result.bytes;
  result r = list_input([&](smf_input& in) { in.attach_memory(bytes.data(), bytes.size()); }, name, true, json, out);
  r.err_text = cut_result.err_text + r.err_text;
  r.warnings.insert(r.warnings.begin(), cut_result.warnings.begin(), cut_result.warnings.end());
  return r;
}

// A JSON listing that failed gives, in its place, the object of its error: the input's name (null
// for memory) and the error's message, track (null outside the tracks) and byte (null for none).
static result with_json_error(result r, const std::optional<std::string>& name, const listing_stream& out) {
  if (!r.error) return r;
  messages texts;
  texts.out_stream = out;
  json_listing_error(name, r.error->message, r.error->track, r.error->offset, texts);
  r.out_text += texts.out_text;
  return r;
}

// The listing of the input that attach(smf_input&) opens, named so (none for memory): of the
// pieces with -every, of what the cut would write with a cut's options, else of the input.
template <class Attach>
static result list_any(const options& opts, Attach attach, const std::optional<std::string>& name, bool json,
                       const listing_stream& out) {
  std::string shown = name ? input_display_name(*name) : std::string("the input");
  if (opts.every) return list_pieces(opts, attach, shown);
  result r = plan_run(opts).cuts ? list_cut(cut_into_memory(opts, attach, shown, 1 << 16, false), name, json, out)
                                 : list_input(attach, name, false, json, out);
  return json ? with_json_error(std::move(r), name, out) : r;
}

result list(const options& opts, std::span<const std::uint8_t> input, bool json) {
  return list_any(
      opts, [&](smf_input& in) { in.attach_memory(input.data(), input.size()); }, std::nullopt, json, nullptr);
}

// A listing reads a stream as it comes into memory, without a temporary file, where it is short
// enough (io/files.h).
result list_files(const options& opts, const std::string& in, bool json, const listing_stream& out) {
  std::optional<input_file> input;
  auto from_file = [&](smf_input& into) {
    input.emplace(in, true);
    if (input->in_memory())
      into.attach_memory(input->held_bytes().data(), input->held_bytes().size());
    else
      into.attach_file(input->fd(), input->size());
  };
  return list_any(opts, from_file, in, json, out);
}

result list_file(const options& opts, const std::string& in, bool json) { return list_files(opts, in, json, nullptr); }

// The piano roll of the input that attach(smf_input&) opens, named so (as messages name it; none
// for memory), into result.out_text.
template <class Attach>
static result roll_input(const options& opts, Attach attach, const std::optional<std::string>& name, int width) {
  run_context run(opts);
  return run_guarded(run.texts, name.value_or("the input"), [&](result& r) {
    attach(run.in);
    bool damaged = false;
    run.texts.say(roll_sequence(run, width, damaged));
    r.status = damaged ? 1 : 0;
  });
}

result roll(const options& opts, std::span<const std::uint8_t> input, int width) {
  return roll_input(
      opts, [&](smf_input& in) { in.attach_memory(input.data(), input.size()); }, std::nullopt, width);
}

result roll_file(const options& opts, const std::string& in, int width) {
  std::optional<input_file> input;
  auto from_file = [&](smf_input& into) {
    input.emplace(in);
    into.attach_file(input->fd(), input->size());
  };
  return roll_input(opts, from_file, input_display_name(in), width);
}

result roll_files(const options& opts, const std::string& in, const std::string& out, int width,
                  bool remove_on_signals) {
  run_context run(opts);
  return run_guarded(run.texts, input_display_name(in), [&](result& r) {
    input_file input(in);
    run.in.attach_file(input.fd(), input.size());
    bool damaged = false;
    std::string picture = roll_sequence(run, width, damaged);
    output_file output(out, remove_on_signals);
    std::fwrite(picture.data(), 1, picture.size(), output.stream());
    output.commit();
    r.status = damaged ? 1 : 0;
  });
}

result split_files(const options& opts, const std::string& in, const std::string& out_pattern, bool remove_on_signals) {
  run_context run(opts);
  return run_guarded(run.texts, input_display_name(in), [&](result& r) {
    check_split(run);
    piece_names names(out_pattern);
    input_file input(in);
    run.in.attach_file(input.fd(), input.size());
    file_pieces files(names, remove_on_signals);
    r.duration = split_sequence(run, files, r.pieces).to_double();
  });
}

result cut_pieces(const options& opts, const std::string& in, const std::string& out_pattern) {
  return split_files(opts, in, out_pattern, false);
}

result split(const options& opts, std::span<const std::uint8_t> input, const std::string& name_pattern) {
  run_context run(opts);
  return run_guarded(run.texts, "the input", [&](result& r) {
    check_split(run);
    std::optional<piece_names> names;
    if (!name_pattern.empty()) names.emplace(name_pattern);
    run.in.attach_memory(input.data(), input.size());
    memory_pieces pieces(names ? &*names : nullptr);
    r.duration = split_sequence(run, pieces, r.pieces).to_double();
  });
}

}  // namespace tracksnip
