// The input kept from a stream: only its first bytes when they cannot begin a MIDI file, the
// whole of it up to the bound on the copy, held in memory when asked and short enough, and a
// longer stream refused where it passes the bound.
#include <gtest/gtest.h>
#include <pthread.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <thread>

#include "common/failure.h"
#include "helpers.h"
#include "io/files.h"

namespace {

// A pipe that a thread fills with data and then closes, named as a file the input can open.
struct fed_pipe {
  explicit fed_pipe(bytes fed) : data(std::move(fed)) {
    int ends[2];
    if (pipe(ends) != 0) throw std::runtime_error("no pipe");
    read_end = ends[0];
    writer = std::thread([this, w = ends[1]] {
      sigset_t pipe_signal;  // a reader that stops early makes write fail, and no more
      sigemptyset(&pipe_signal);
      sigaddset(&pipe_signal, SIGPIPE);
      pthread_sigmask(SIG_BLOCK, &pipe_signal, nullptr);
      for (size_t done = 0; done < this->data.size();) {
        ssize_t n = write(w, this->data.data() + done, this->data.size() - done);
        if (n <= 0) break;  // the reader stopped reading
        done += static_cast<size_t>(n);
      }
      close(w);
    });
  }
  ~fed_pipe() {
    close(read_end);
    writer.join();
  }
  std::string name() const { return "/dev/fd/" + std::to_string(read_end); }

  bytes data;
  int read_end = -1;
  std::thread writer;
};

bytes contents(const tracksnip::input_file& input) {
  if (input.in_memory()) return input.held_bytes();
  bytes out(static_cast<size_t>(input.size()));
  EXPECT_EQ(pread(input.fd(), out.data(), out.size(), 0), input.size());
  return out;
}

const bytes song = smf(0, 480, {from_hex("00 90 3C 40 83 60 80 3C 00 00 FF 2F 00")});

}  // namespace

TEST(InputFile, AStreamIsKeptWholeOrOnlyAsFarAsItsFirstBytesShowItIsNoMidiFile) {
  bytes junk(3 << 20, 'x');
  bytes riff = bytes{'R', 'I', 'F', 'F', 9, 0, 0, 0, 'R', 'M', 'I', 'D'} + bytes(100, 0);
  struct {
    const char* name;
    bytes data, kept;
  } cases[] = {
      {"a song", song, song},
      {"a song and more", song + junk, song + junk},
      {"a RIFF MIDI file", riff, riff},
      {"a short start of a header", from_hex("4D 54 68"), from_hex("4D 54 68")},
      {"nothing", {}, {}},
      {"text", junk, bytes(12, 'x')},
      {"a RIFF file of another form", bytes{'R', 'I', 'F', 'F', 9, 0, 0, 0, 'W', 'A', 'V', 'E'} + junk,
       bytes{'R', 'I', 'F', 'F', 9, 0, 0, 0, 'W', 'A', 'V', 'E'}},
  };
  for (const auto& c : cases)
    for (bool may_hold : {false, true}) {
      fed_pipe pipe(c.data);
      tracksnip::input_file input(pipe.name(), may_hold);
      EXPECT_EQ(input.in_memory(), may_hold) << c.name;
      EXPECT_EQ(input.size(), static_cast<int64_t>(c.kept.size())) << c.name;
      EXPECT_EQ(contents(input), c.kept) << c.name;
    }
}

TEST(InputFile, AStreamLongerThanMemoryHoldsIsCopied) {
  bytes data = song + bytes(tracksnip::most_held_input, 'x');
  fed_pipe pipe(data);
  tracksnip::input_file input(pipe.name(), true);
  EXPECT_FALSE(input.in_memory());
  EXPECT_EQ(contents(input), data);
}

TEST(InputFile, TheCopyOfAStreamHasABound) {
  const int64_t bound = 1 << 20;
  for (int64_t length : {bound - 1, bound, bound + 1, 3 * bound}) {
    fed_pipe pipe(song + bytes(static_cast<size_t>(length) - song.size(), 'x'));
    if (length <= bound) {
      EXPECT_EQ(tracksnip::input_file(pipe.name(), false, bound).size(), length);
      continue;
    }
    try {
      tracksnip::input_file input(pipe.name(), false, bound);
      ADD_FAILURE() << "kept " << length << " bytes";
    } catch (const tracksnip::run_failure& f) {
      EXPECT_EQ(f.message, "the input is larger than 1 MiB");
      EXPECT_EQ(f.offset, bound);
    }
  }
  // Past what memory holds, the copy's bound applies to a stream that might have been held.
  fed_pipe pipe(song + bytes(tracksnip::most_held_input, 'x'));
  EXPECT_THROW(tracksnip::input_file(pipe.name(), true, bound), tracksnip::run_failure);
}
