// Input and output files.
#include "io/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <mutex>
#include <system_error>

#include "common/failure.h"
#include "common/streams.h"

namespace tracksnip {

// The system's reason for a failure, from its errno value (a write error found on a stream may
// have left none).
static std::string reason(int error) { return std::generic_category().message(error != 0 ? error : EIO); }

[[noreturn]] static void cannot_open_input(const std::string& name, int error) {
  throw run_failure{.message = "cannot open input file " + name + ": " + reason(error), .labelled = false};
}

[[noreturn]] static void cannot_open_output(const std::string& name, int error) {
  throw run_failure{.status = 2, .message = "cannot open out file " + name + ": " + reason(error), .labelled = false};
}

[[noreturn]] static void cannot_write(const std::string& name, int error) {
  throw run_failure{.message = "cannot write " + name + ": " + reason(error)};
}

// Copies everything from one descriptor to another; false on a read or write error.
static bool copy_all(int from, int to) {
  char block[1 << 16];
  for (;;) {
    ssize_t n = read(from, block, sizeof block);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return n == 0;
    for (ssize_t done = 0; done < n;) {
      ssize_t w = write(to, block + done, static_cast<size_t>(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) return false;
      done += w;
    }
  }
}

// Copies an input that cannot be sought (a pipe, a terminal) into an unnamed temporary file;
// returns its descriptor, at its start, or -1.
static int seekable_copy(int fd) {
  FILE* copy = std::tmpfile();
  if (copy == nullptr) return -1;
  int copy_fd = dup(fileno(copy));
  std::fclose(copy);
  if (copy_fd >= 0 && (!copy_all(fd, copy_fd) || lseek(copy_fd, 0, SEEK_SET) != 0)) {
    close(copy_fd);
    return -1;
  }
  return copy_fd;
}

input_file::input_file(const std::string& name) {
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
  // follows is the input, so it is copied, as from a pipe, to be read at its own offsets.
  if (!S_ISREG(st.st_mode) || (from_stdin && lseek(fd, 0, SEEK_CUR) > 0)) {
    int copy = seekable_copy(fd);
    int error = errno;
    if (!from_stdin) close(fd);
    if (copy < 0 || fstat(copy, &st) != 0) cannot_open_input(name, copy < 0 ? error : errno);
    fd = copy;
    from_stdin = false;
  }
  descriptor = fd;
  length = st.st_size;
  owned = !from_stdin;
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
  sigprocmask(SIG_BLOCK, &blocked, &before);
  change();
  sigprocmask(SIG_SETMASK, &before, nullptr);
}

void remove_temps_and_exit(int status) {
  watched_lock.lock();  // held to the end: no output is watched after its removal
  for (output_file* o = watched_outputs; o != nullptr; o = o->next_watched) unlink(o->temp.c_str());
  _exit(status);
}

int output_file::make_watched_temp() {
  int fd = -1;
  with_signals_blocked([&] {
    std::lock_guard<std::mutex> hold(watched_lock);
    fd = mkstemp(temp.data());
    if (fd < 0) return;
    next_watched = watched_outputs;
    if (next_watched != nullptr) next_watched->previous_watched = this;
    watched_outputs = this;
  });
  if (fd < 0) return fd;
  static std::once_flag handlers;  // the same handlers for every output: set once, not once a file
  std::call_once(handlers, [] {
    for (int sig : removing_signals) std::signal(sig, remove_temps_and_die);
  });
  watched = true;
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
  // A watched temporary file is in the list from the moment it exists.
  int fd = remove_on_signals ? make_watched_temp() : mkstemp(temp.data());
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
  return std::fflush(stdout) == 0 && lseek(fileno(staged), 0, SEEK_SET) == 0 && copy_all(fileno(staged), STDOUT_FILENO);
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
