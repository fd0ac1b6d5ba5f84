// Input and output files.
#include "io/files.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <mutex>
#include <string_view>
#include <system_error>

#include "common/failure.h"
#include "common/streams.h"
#include "common/text.h"

namespace tracksnip {

// The system's reason for a failure, from its errno value (a write error found on a stream may
// have left none).
static std::string reason(int error) { return std::generic_category().message(error != 0 ? error : EIO); }

[[noreturn]] static void cannot_open_input(const std::string& name, int error) {
  throw run_failure{.message = "cannot open input file " + shown_file_name(name) + ": " + reason(error),
                    .labelled = false};
}

[[noreturn]] static void cannot_open_output(const std::string& name, int error) {
  throw run_failure{.status = 2,
                    .message = "cannot open out file " + shown_file_name(name) + ": " + reason(error),
                    .labelled = false};
}

[[noreturn]] static void cannot_write(const std::string& name, int error) {
  throw run_failure{.message = "cannot write " + shown_file_name(name) + ": " + reason(error)};
}

// Writes n bytes from p; false on a write error.
static bool write_all(int to, const unsigned char* p, size_t n) {
  for (size_t done = 0; done < n;) {
    ssize_t w = write(to, p + done, n - done);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    done += static_cast<size_t>(w);
  }
  return true;
}

// Copies from one descriptor to another until the first ends or more than most bytes have come;
// returns how many came (the last block's all written), or -1 on a read or write error.
static int64_t copy_all(int from, int to, int64_t most) {
  unsigned char block[1 << 16];
  int64_t copied = 0;
  while (copied <= most) {
    ssize_t n = read(from, block, sizeof block);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    if (!write_all(to, block, static_cast<size_t>(n))) return -1;
    copied += n;
  }
  return copied;
}

// Reads from fd until out holds n bytes or the input ends; false on a read error.
static bool read_up_to(int fd, std::vector<unsigned char>& out, size_t n) {
  while (out.size() < n) {
    size_t at = out.size();
    out.resize(std::min(n, at + (size_t{1} << 16)));
    ssize_t got = read(fd, out.data() + at, out.size() - at);
    out.resize(at + static_cast<size_t>(std::max<ssize_t>(got, 0)));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return got == 0;
  }
  return true;
}

// The first bytes of an input that are looked at before any more is read: enough for a RIFF
// container's form type.
static constexpr size_t first_bytes = 12;

// Whether the first bytes of an input (all of it when there are fewer) can begin a Standard
// MIDI File ("MThd") or a RIFF MIDI file ("RIFF", a length, "RMID").
static bool could_begin_midi_file(const std::vector<unsigned char>& head) {
  auto tag_at = [&](size_t at, std::string_view tag) {
    for (size_t i = 0; i < tag.size() && at + i < head.size(); i++)
      if (head[at + i] != static_cast<unsigned char>(tag[i])) return false;
    return true;
  };
  return tag_at(0, "MThd") || (tag_at(0, "RIFF") && tag_at(8, "RMID"));
}

// 2 GiB, 16 MiB: a bound in bytes as a message gives it.
static std::string size_text(int64_t bytes) {
  if (bytes % (int64_t{1} << 30) == 0) return std::to_string(bytes >> 30) + " GiB";
  if (bytes % (int64_t{1} << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
  return std::to_string(bytes) + " bytes";
}

input_file::input_file(const std::string& name, bool may_hold, int64_t most_copied) {
  bool from_stdin = is_standard_stream(name);
  int fd = from_stdin ? STDIN_FILENO : open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) cannot_open_input(name, errno);
  struct stat st;
  if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    int error = S_ISDIR(st.st_mode) ? EISDIR : errno;
    if (!from_stdin) close(fd);
    cannot_open_input(name, error);
  }
  // Standard input may stand past the start of a file, where an earlier reader left it: what
  // follows is the input, so it is kept, as from a pipe, to be read at its own offsets.
  if (!S_ISREG(st.st_mode) || (from_stdin && lseek(fd, 0, SEEK_CUR) > 0)) {
    kept how = keep(fd, may_hold, most_copied);
    int error = errno;
    if (!from_stdin) close(fd);
    if (how != kept::whole && owned) close(descriptor);
    if (how == kept::failed) cannot_open_input(name, error);
    if (how == kept::too_large)
      throw run_failure{
          .message = "the input is larger than " + size_text(most_copied), .about_input = true, .offset = most_copied};
    return;
  }
  descriptor = fd;
  length = st.st_size;
  owned = !from_stdin;
}

// The first bytes come first, and only when they can begin a MIDI file the rest: an input that
// cannot be one is kept as those few bytes, so that its reading says so at once. The bytes are
// held in memory when that may be and they are few enough, or else copied into an unnamed
// temporary file, at most most_copied of them.
input_file::kept input_file::keep(int from, bool may_hold, int64_t most_copied) {
  if (!read_up_to(from, held, first_bytes)) return kept::failed;
  bool more = held.size() == first_bytes && could_begin_midi_file(held);
  if (more && may_hold) {
    held.reserve(most_held_input + 1);  // pages that are never written cost nothing
    if (!read_up_to(from, held, most_held_input + 1)) return kept::failed;
    more = held.size() > most_held_input;
  }
  length = static_cast<int64_t>(held.size());
  if (may_hold && !more) return kept::whole;
  if (length > most_copied) return kept::too_large;

  FILE* copy = std::tmpfile();
  if (copy == nullptr) return kept::failed;
  descriptor = dup(fileno(copy));
  std::fclose(copy);
  if (descriptor < 0) return kept::failed;
  owned = true;
  if (!write_all(descriptor, held.data(), held.size())) return kept::failed;
  std::vector<unsigned char>().swap(held);
  if (more) {
    int64_t rest = copy_all(from, descriptor, most_copied - length);
    if (rest < 0) return kept::failed;
    length += rest;
    if (length > most_copied) return kept::too_large;
  }
  return lseek(descriptor, 0, SEEK_SET) == 0 ? kept::whole : kept::failed;
}

input_file::~input_file() {
  if (owned) close(descriptor);
}

// Follows symbolic links to the file they finally name, so that the link itself stays.
static std::string follow_links(std::string path) {
  for (int depth = 0; depth < 40; depth++) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) break;
    char target[PATH_MAX];
    ssize_t n = readlink(path.c_str(), target, sizeof target - 1);
    if (n < 0) break;
    std::string next(target, static_cast<size_t>(n));
    size_t slash = path.rfind('/');
    if (next[0] != '/' && slash != std::string::npos) next = path.substr(0, slash + 1) + next;
    path = next;
  }
  return path;
}

// The outputs whose temporary files a signal removes, linked through their own fields, so that
// a signal handler reaches their names without allocating. This is the one process-wide
// variable: a signal handler has no other way to find the run's state. It changes only while
// those signals are blocked and its lock is held, since runs on several threads share it.
static output_file* watched_outputs = nullptr;
static std::mutex watched_lock;
static constexpr int removing_signals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

// A run ended by a signal removes its temporary files, then ends as the signal would.
void output_file::remove_temps_and_die(int sig) {
  for (output_file* o = watched_outputs; o != nullptr; o = o->next_watched) unlink(o->temp.c_str());
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

// Runs change with the signals that remove temporary files held back until it is done.
template <class Change>
static void with_signals_blocked(Change change) {
  sigset_t blocked, before;
  sigemptyset(&blocked);
  for (int sig : removing_signals) sigaddset(&blocked, sig);
  pthread_sigmask(SIG_BLOCK, &blocked, &before);
  change();
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

void remove_temps_and_exit(int status) {
  watched_lock.lock();  // held to the end: no output is watched after its removal
  for (output_file* o = watched_outputs; o != nullptr; o = o->next_watched) unlink(o->temp.c_str());
  _exit(status);
}

// The handler that removes temporary files, for every one of those signals but those the
// program was started with ignored (under nohup, SIGHUP), which stay ignored.
void output_file::remove_temps_on_signals() {
  struct sigaction removing = {};
  removing.sa_handler = remove_temps_and_die;
  sigemptyset(&removing.sa_mask);
  for (int sig : removing_signals) sigaddset(&removing.sa_mask, sig);
  for (int sig : removing_signals) {
    struct sigaction now;
    if (sigaction(sig, nullptr, &now) == 0 && now.sa_handler != SIG_IGN) sigaction(sig, &removing, nullptr);
  }
}

// Makes the temporary file from the template in temp, and when it is watched puts it on the list
// a signal walks in the same step, the handler already there, so that no signal finds the file
// on disk and not on the list.
int output_file::make_temp(bool watched_by_signals) {
  int fd = -1;
  with_signals_blocked([&] {
    if (watched_by_signals) {
      static std::once_flag handlers;  // the same for every output: set once, not once a file
      std::call_once(handlers, remove_temps_on_signals);
    }
    std::lock_guard<std::mutex> hold(watched_lock);
    fd = mkstemp(temp.data());
    if (fd < 0 || !watched_by_signals) return;
    next_watched = watched_outputs;
    if (next_watched != nullptr) next_watched->previous_watched = this;
    watched_outputs = this;
    watched = true;
  });
  return fd;
}

void output_file::unwatch() {
  if (!watched) return;
  with_signals_blocked([this] {
    std::lock_guard<std::mutex> hold(watched_lock);
    (previous_watched != nullptr ? previous_watched->next_watched : watched_outputs) = next_watched;
    if (next_watched != nullptr) next_watched->previous_watched = previous_watched;
  });
  watched = false;
}

static mode_t new_file_mode() {
  mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

output_file::output_file(const std::string& given, bool remove_on_signals) : name(given) {
  if (is_standard_stream(name)) {
    fp = std::tmpfile();
    if (fp == nullptr) cannot_open_output(name, errno);
    path = std::string(standard_stream);
    return;
  }
  path = follow_links(name);
  struct stat st;
  bool exists = stat(path.c_str(), &st) == 0;
  if (exists && S_ISDIR(st.st_mode)) cannot_open_output(name, EISDIR);
  if (exists && !S_ISREG(st.st_mode)) {
    fp = std::fopen(path.c_str(), "wb");
    if (fp == nullptr) cannot_open_output(name, errno);
    return;
  }
  if (exists && access(path.c_str(), W_OK) != 0) cannot_open_output(name, errno);

  size_t slash = path.rfind('/');
  std::string dir = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  temp = dir + "." + base + ".tracksnip-XXXXXX";
  int fd = make_temp(remove_on_signals);
  if (fd < 0) {
    int error = errno;
    temp.clear();
    cannot_open_output(name, error);
  }
  if (fchmod(fd, exists ? (st.st_mode & 07777) : new_file_mode()) != 0 || (fp = fdopen(fd, "wb")) == nullptr) {
    int error = errno;
    close(fd);
    discard();
    cannot_open_output(name, error);
  }
}

output_file::~output_file() { discard(); }

bool output_file::is_standard_output() const { return is_standard_stream(path); }

// Standard output receives the finished file in one go, so that a failed run sends nothing.
static bool copy_to_stdout(FILE* staged) {
  return std::fflush(stdout) == 0 && lseek(fileno(staged), 0, SEEK_SET) == 0 &&
         copy_all(fileno(staged), STDOUT_FILENO, INT64_MAX) >= 0;
}

bool output_file::close_stream() {
  FILE* out = fp;
  fp = nullptr;
  bool failed = std::fflush(out) != 0 || std::ferror(out);
  if (!failed && is_standard_output()) failed = !copy_to_stdout(out);
  return (std::fclose(out) == 0) && !failed;
}

void output_file::suspend() {
  if (!temp.empty() && !close_stream()) {
    int error = errno;
    discard();
    cannot_write(name, error);
  }
}

void output_file::resume() {
  if (fp != nullptr) return;
  fp = std::fopen(temp.c_str(), "ab");
  if (fp == nullptr) {
    int error = errno;
    discard();
    cannot_write(name, error);
  }
}

void output_file::commit() {
  bool failed = fp != nullptr && !close_stream();
  if (!failed && !temp.empty()) failed = std::rename(temp.c_str(), path.c_str()) != 0;
  if (failed) {
    int error = errno;
    discard();
    cannot_write(name, error);
  }
  unwatch();
  temp.clear();
}

void output_file::discard() {
  if (fp != nullptr) std::fclose(fp);
  fp = nullptr;
  if (!temp.empty()) unlink(temp.c_str());
  unwatch();
  temp.clear();
}

}  // namespace tracksnip
