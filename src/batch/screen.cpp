// The progress line and the messages of a batch's inputs.
#include "batch/screen.h"

#include <cmath>

#include "common/text.h"

namespace tracksnip {

// A time left as m:ss (h:mm:ss from an hour), rounded up to the second.
static std::string time_left_text(double seconds) {
  long long s = seconds < 1e9 ? static_cast<long long>(std::ceil(seconds)) : 999999999;
  char text[32];
  if (s >= 3600)
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60);
  else
    std::snprintf(text, sizeof text, "%lld:%02lld", s / 60, s % 60);
  return text;
}

std::string progress_text(size_t done, size_t failed, size_t total, double elapsed_seconds) {
  std::string line =
      std::to_string(done) + " of " + std::to_string(total) + " files, " + std::to_string(failed) + " failed";
  if (done == 0 || elapsed_seconds <= 0) return line;
  double rate = static_cast<double>(done) / elapsed_seconds;
  return line + ", " + std::to_string(std::llround(rate)) + " files/s, " +
         time_left_text(static_cast<double>(total - done) / rate) + " left";
}

void batch_screen::clear_locked() {
  if (shown) std::fputs("\r\033[K", err);
  shown = false;
}

void batch_screen::say(const std::string& input, const std::string& text) {
  if (err == nullptr || text.empty()) return;
  std::string lines;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    lines.append(shown_file_name(input)).append(": ").append(text, at, end - at).append("\n");
    at = end + 1;
  }
  std::lock_guard<std::mutex> hold(lock);
  clear_locked();
  std::fwrite(lines.data(), 1, lines.size(), err);
  std::fflush(err);
}

void batch_screen::show_progress(const std::string& line) {
  if (err == nullptr || !progress) return;
  std::lock_guard<std::mutex> hold(lock);
  std::fprintf(err, "\r%s\033[K", line.c_str());
  std::fflush(err);
  shown = true;
}

void batch_screen::clear() {
  if (err == nullptr) return;
  std::lock_guard<std::mutex> hold(lock);
  clear_locked();
  std::fflush(err);
}

}  // namespace tracksnip
