// The library's entry points: a run into memory, a run between files, a split into pieces, and
// the command line. Each builds a fresh run context and turns whatever ends the run into the
// result.
#include <cstdio>
#include <new>

#include "cli/files.h"
#include "cli/run.h"
#include "cli/split.h"
#include "common/run_end.h"
#include "smf/errors.h"
#include "tracksnip/tracksnip.h"

namespace tracksnip {

// Runs body (which reads run.in, writes the output and returns the length in seconds); fills
// the result from the run's texts and from whatever ended it.
template <class Body>
static result run_guarded(run_context& run, Body body) {
  result r;
  try {
    r.duration = body();
  } catch (const run_end& end) {
    r.status = end.status;
    if (end.on_error_stream)
      run.texts.warn(end.message);
    else
      run.texts.say(end.message);
    if (end.about_input) run.texts.warn(input_location(run, end.offset >= 0 ? end.offset : run.in.position()));
  } catch (const std::bad_alloc&) {
    r.status = 1;
    run.texts.warn("Error: malloc error!\n");
  }
  r.out_text = std::move(run.texts.out_text);
  r.err_text = std::move(run.texts.err_text);
  return r;
}

result cut(const options& opts, std::span<const std::uint8_t> input) {
  run_context run(opts);
  run.input_name = "the input";
  std::vector<std::uint8_t> bytes;
  bytes.reserve(input.size() + 64);  // most cuts are no larger than their input
  result r = run_guarded(run, [&] {
    run.in.attach_memory(input.data(), input.size());
    byte_sink out(bytes);
    double seconds = run_sequence(run, out);
    run.texts.say(duration_text(seconds));
    return seconds;
  });
  if (r.status == 0) r.bytes = std::move(bytes);
  return r;
}

// The input as errors name it.
static std::string input_name(const std::string& in) { return in == "-" ? "standard input" : in; }

static result cut_files(const options& opts, const std::string& in, const std::string& out,
                        bool remove_on_signals) {
  run_context run(opts);
  run.input_name = input_name(in);
  return run_guarded(run, [&] {
    input_file input(in);
    output_file output(out, remove_on_signals);
    run.texts.out_to_err = output.is_standard_output();
    run.in.attach_file(input.fd(), input.size());
    byte_sink sink(output.stream());
    double seconds = run_sequence(run, sink);
    output.commit();
    run.texts.say(duration_text(seconds));
    return seconds;
  });
}

result cut_file(const options& opts, const std::string& in, const std::string& out) {
  return cut_files(opts, in, out, false);
}

static result split_files(const options& opts, const std::string& in, const std::string& out_pattern,
                          bool remove_on_signals) {
  run_context run(opts);
  run.input_name = input_name(in);
  return run_guarded(run, [&] {
    if (!opts.every) fatal("a split needs the pieces' length (-every)");
    if (opts.replace) fatal("-every splits a cut and -replace patches a byte: give one of them");
    piece_names names(out_pattern);
    input_file input(in);
    run.in.attach_file(input.fd(), input.size());
    return split_sequence(run, names, remove_on_signals);
  });
}

result cut_pieces(const options& opts, const std::string& in, const std::string& out_pattern) {
  return split_files(opts, in, out_pattern, false);
}

int run_command_line(int argc, char** argv) {
  parse_result p = parse_command_line(argc, argv);
  result r;
  if (p.proceed) {
    r = p.opts.every ? split_files(p.opts, p.input, p.output, true) : cut_files(p.opts, p.input, p.output, true);
  } else {
    r.status = p.status;
    r.out_text = std::move(p.out_text);
    r.err_text = std::move(p.err_text);
  }
  std::fwrite(r.out_text.data(), 1, r.out_text.size(), stdout);
  std::fflush(stdout);
  std::fwrite(r.err_text.data(), 1, r.err_text.size(), stderr);
  std::fflush(stderr);
  return r.status;
}

}  // namespace tracksnip
