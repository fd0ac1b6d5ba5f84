// Running a batch's inputs on threads: each an independent run through the library, its texts
// given whole, its line of the report or catalog written in input order.
#include "batch/batch.h"

#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <system_error>

#include "api/entry_points.h"
#include "batch/inputs.h"
#include "batch/report.h"
#include "batch/screen.h"
#include "common/failure.h"
#include "common/json.h"
#include "io/files.h"
#include "parallel/threads.h"

namespace fs = std::filesystem;

namespace tracksnip {

namespace {

// Lines that come in any order, written in the order of their numbers as soon as all before
// them are in.
class lines_in_order {
 public:
  lines_in_order(std::FILE* stream, size_t count) : out(stream), waiting(stream != nullptr ? count : 0) {}

  void put(size_t k, std::string line) {
    if (out == nullptr) return;
    std::lock_guard<std::mutex> hold(lock);
    waiting[k] = std::move(line);
    for (; next < waiting.size() && waiting[next]; next++) {
      std::fwrite(waiting[next]->data(), 1, waiting[next]->size(), out);
      waiting[next].reset();
    }
    std::fflush(out);
  }

 private:
  std::mutex lock;
  std::FILE* out;
  std::vector<std::optional<std::string>> waiting;
  size_t next = 0;
};

// The signals a batch that is the process takes in its own time, on the thread that watches.
struct batch_signals {
  sigset_t set, before;
  int fd = -1;

  explicit batch_signals(bool taken) {
    if (!taken) return;
    sigemptyset(&set);
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&set, sig);
    pthread_sigmask(SIG_BLOCK, &set, &before);  // before any thread starts: they all keep it
    fd = signalfd(-1, &set, SFD_CLOEXEC);
  }
  ~batch_signals() {
    if (fd < 0) return;
    close(fd);
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
  }
  // Ends the process when a signal has come.
  void end_on_signal(batch_screen& screen) const {
    signalfd_siginfo info;
    if (read(fd, &info, sizeof info) != sizeof info) return;
    screen.clear();
    remove_temps_and_exit(128 + static_cast<int>(info.ssi_signo));
  }
};

// How often the progress line changes.
constexpr int progress_interval_ms = 250;

// Runs run_one(k) for each of count inputs, jobs at once, each taking the next input not taken;
// run_one returns whether the input succeeded. With the progress line or the signals, and more
// than one input, the calling thread watches: it shows the line and ends the process on a signal.
template <class RunOne>
void run_inputs(size_t count, const batch_settings& settings, batch_screen& screen, RunOne run_one) {
  if (count == 0) return;
  size_t wanted = settings.jobs > 0 ? static_cast<size_t>(settings.jobs) : static_cast<size_t>(usable_cores());
  int jobs = static_cast<int>(std::min(wanted, count));
  std::atomic<size_t> next{0}, done{0}, failed{0};
  std::atomic<int> workers{0};
  int finished = eventfd(0, EFD_CLOEXEC);
  auto work = [&] {
    workers++;
    for (size_t k; (k = next++) < count;) {
      failed += run_one(k) ? 0 : 1;
      if (++done == count && finished >= 0) {
        uint64_t one = 1;
        if (write(finished, &one, sizeof one) < 0) {
        }  // the watcher then finds every input done at its next look
      }
    }
  };
  // A single input starts no thread: it runs as a single cut does, ended by a signal as one is.
  bool watched = count > 1 && (settings.progress || settings.process_is_batch);
  if (!watched) {
    run_on_threads(jobs, [&](int) { work(); });
  } else {
    batch_signals signals(settings.process_is_batch);
    auto start = std::chrono::steady_clock::now();
    auto watch = [&] {
      while (done.load() < count) {
        pollfd fds[2] = {{finished, POLLIN, 0}, {signals.fd, POLLIN, 0}};
        poll(fds, signals.fd >= 0 ? 2 : 1, progress_interval_ms);
        if (fds[1].revents & POLLIN) signals.end_on_signal(screen);
        if (workers.load() == 0) work();  // no thread could start
        std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        if (done.load() < count) screen.show_progress(progress_text(done, failed, count, elapsed.count()));
      }
      screen.clear();
    };
    run_on_threads(jobs + 1, [&](int t) {
      if (t == 0)
        watch();
      else
        work();
    });
  }
  if (finished >= 0) close(finished);
}

// An error of the batch as a whole, before any input is read.
batch_result refused(const run_failure& f) {
  batch_result b;
  b.status = f.status;
  b.error = run_error{f.message, 0, std::nullopt, (f.labelled ? "Error: " : "") + f.message};
  return b;
}

// The folders the outputs go into, each made once before any input is read; those that could
// not be made, with the reason.
std::map<std::string, std::string> make_output_subfolders(const std::vector<batch_input>& inputs) {
  std::map<std::string, std::string> unmade;
  std::string last;
  for (const batch_input& in : inputs) {
    const std::string& folder = in.folder;
    if (folder == last) continue;  // the inputs of one folder come together
    last = folder;
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) unmade.emplace(folder, ec.message());
  }
  return unmade;
}

// The cut of one input into its output, unless its folder could not be made.
result cut_one(const options& opts, const batch_input& in, bool process_is_batch,
               const std::map<std::string, std::string>& unmade) {
  auto folder = unmade.find(in.folder);
  if (folder != unmade.end()) {
    result r;
    r.status = 1;
    std::string message = "cannot make folder " + folder->first + ": " + folder->second;
    r.error = run_error{message, 0, std::nullopt, "Error: " + message};
    r.err_text = r.error->text + "\n";
    return r;
  }
  return opts.every ? split_files(opts, in.path, in.output, process_is_batch)
                    : cut_between_files(opts, in.path, in.output, process_is_batch);
}

// The output folder made, or a refusal with status 2.
void make_output_folder(const std::string& outdir) {
  std::error_code ec;
  fs::create_directories(outdir, ec);
  if (!ec && !fs::is_directory(outdir, ec)) ec = std::make_error_code(std::errc::not_a_directory);
  if (ec)
    throw run_failure{.status = 2,
                      .message = "cannot make the output folder " + outdir + ": " + ec.message() +
                                 " (give a folder that can be made, or one that exists)"};
}

}  // namespace

batch_result run_batch(const options& opts, const std::vector<std::string>& named, const std::string& outdir,
                       const batch_settings& settings) {
  std::vector<batch_input> inputs;
  std::FILE* report = nullptr;
  try {
    if (opts.every && opts.replace)
      throw run_failure{.message = "-every splits a cut and -replace patches a byte: give one of them"};
    inputs = gather_inputs(named, settings.files_from, outdir, opts.every.has_value());
    make_output_folder(outdir);
    if (!settings.report.empty() && (report = std::fopen(settings.report.c_str(), "w")) == nullptr)
      throw run_failure{
          .status = 2,
          .message = "cannot open the report file " + settings.report + ": " + std::generic_category().message(errno)};
  } catch (const run_failure& f) {
    return refused(f);
  }
  std::map<std::string, std::string> unmade = make_output_subfolders(inputs);
  batch_result batch;
  batch.files.resize(inputs.size());
  batch_screen screen(settings.err, settings.progress);
  lines_in_order report_lines(report, inputs.size());
  run_inputs(inputs.size(), settings, screen, [&](size_t k) {
    result r = cut_one(opts, inputs[k], settings.process_is_batch, unmade);
    file_result& f = batch.files[k];
    f.input = inputs[k].path;
    f.output = inputs[k].output;
    f.written = r.status == 0;
    f.seconds = r.duration;
    f.warnings = std::move(r.warnings);
    f.error = std::move(r.error);
    screen.say(f.input, r.err_text);
    report_lines.put(k, report_line(f));
    return f.written;
  });
  if (report != nullptr && std::fclose(report) != 0 && settings.err != nullptr)
    std::fprintf(settings.err, "Error: cannot write the report file %s\n", settings.report.c_str());
  for (const file_result& f : batch.files)
    if (!f.written) batch.status = 1;
  return batch;
}

batch_result run_catalog(const options& opts, const std::vector<std::string>& named, std::FILE* out,
                         const batch_settings& settings) {
  std::vector<batch_input> inputs;
  try {
    inputs = gather_inputs(named, settings.files_from, "", false);
  } catch (const run_failure& f) {
    return refused(f);
  }
  batch_result batch;
  batch.files.resize(inputs.size());
  batch_screen screen(settings.err, settings.progress);
  lines_in_order lines(out, inputs.size());
  run_inputs(inputs.size(), settings, screen, [&](size_t k) {
    result r = list_file(opts, inputs[k].path, true);
    file_result& f = batch.files[k];
    f.input = inputs[k].path;
    f.written = r.status == 0;
    f.error = std::move(r.error);
    screen.say(f.input, r.err_text);
    lines.put(k, on_one_line(r.out_text) + "\n");  // a listing, or the object of its error
    return f.written;
  });
  for (const file_result& f : batch.files)
    if (!f.written) batch.status = 1;
  return batch;
}

batch_result cut_files(const options& opts, const std::vector<std::string>& inputs, const std::string& outdir,
                       int jobs) {
  batch_settings settings;
  settings.jobs = jobs;
  return run_batch(opts, inputs, outdir, settings);
}

}  // namespace tracksnip
