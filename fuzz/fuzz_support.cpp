// The fuzzing targets' shared pieces: options from a command line, the container check, the
// input grown past 1 MiB, the scratch folder, the input's markers, and the speed limits lowered
// for a while.
#include "fuzz_support.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <variant>

#include "cli/options.h"

namespace fuzzing {

void check(bool condition) {
  if (!condition) std::abort();
}

std::optional<tracksnip::options> parse_if_valid(const std::vector<std::string>& arguments) {
  std::vector<std::string> args{"tracksnip"};
  args.insert(args.end(), arguments.begin(), arguments.end());
  args.push_back("in.mid");
  args.push_back("out.mid");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  tracksnip::parse_result p = tracksnip::parse_command_line(static_cast<int>(argv.size()), argv.data());
  if (!p.proceed) return std::nullopt;
  return p.opts;
}

tracksnip::options parse(const std::vector<std::string>& arguments) {
  std::optional<tracksnip::options> o = parse_if_valid(arguments);
  check(o.has_value());
  return *o;
}

tracksnip::options parse_pair(const std::vector<std::string>& first, const std::vector<std::string>& second,
                              bool& both) {
  std::vector<std::string> arguments = first;
  arguments.insert(arguments.end(), second.begin(), second.end());
  std::optional<tracksnip::options> together = parse_if_valid(arguments);
  both = together.has_value();
  return together ? *together : parse(first);
}

static uint32_t be32(std::span<const uint8_t> b, size_t at) {
  return uint32_t{b[at]} << 24 | uint32_t{b[at + 1]} << 16 | uint32_t{b[at + 2]} << 8 | b[at + 3];
}

static bool tagged(std::span<const uint8_t> b, size_t at, const char* tag) {
  return std::equal(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at) + 4, tag);
}

bool well_formed_container(std::span<const uint8_t> b) {
  if (b.size() < 14 || !tagged(b, 0, "MThd") || be32(b, 4) != 6) return false;
  size_t tracks = size_t{b[10]} << 8 | b[11], at = 14;
  for (size_t i = 0; i < tracks; i++) {
    if (b.size() - at < 8 || !tagged(b, at, "MTrk")) return false;
    size_t length = be32(b, at + 4);
    if (b.size() - at - 8 < length) return false;
    at += 8 + length;
  }
  return at == b.size();
}

// A chunk of the input: where its data begins and how long it is.
struct chunk_span {
  size_t data = 0, length = 0;
};

// The longest of the chunks that follow one another from the header on.
static std::optional<chunk_span> longest_chunk(std::span<const uint8_t> b) {
  std::optional<chunk_span> longest;
  for (size_t at = 0; b.size() - at >= 8;) {
    size_t length = be32(b, at + 4);
    if (b.size() - at - 8 < length) break;
    if (at > 0 && (!longest || length > longest->length)) longest = chunk_span{at + 8, length};
    at += 8 + length;
  }
  return longest;
}

std::vector<uint8_t> grown_past_a_mebibyte(std::span<const uint8_t> input) {
  constexpr size_t target = (size_t{1} << 20) + 1;
  std::optional<chunk_span> longest = longest_chunk(input);
  if (!longest || longest->length == 0 || input.size() >= target) return {input.begin(), input.end()};
  // A track that ends with its end-of-track event repeats what comes before that event, each
  // copy's last delta time given to an empty text event, and ends as it did; any other chunk
  // repeats as it is.
  static const uint8_t end_of_track[] = {0xFF, 0x2F, 0x00}, empty_text[] = {0xFF, 0x01, 0x00};
  std::span<const uint8_t> data = input.subspan(longest->data, longest->length), tail;
  std::vector<uint8_t> unit(data.begin(), data.end());
  if (data.size() > 3 && std::equal(data.end() - 3, data.end(), end_of_track)) {
    unit.resize(data.size() - 3);
    unit.insert(unit.end(), empty_text, empty_text + 3);
    tail = end_of_track;
  }
  size_t copies = (target - input.size() + longest->length) / unit.size() + 1;
  size_t length = copies * unit.size() + tail.size();
  if (length > UINT32_MAX) return {input.begin(), input.end()};
  std::vector<uint8_t> out(input.begin(), input.begin() + static_cast<long>(longest->data));
  for (int shift = 24, at = static_cast<int>(out.size()) - 4; shift >= 0; shift -= 8, at++)
    out[static_cast<size_t>(at)] = static_cast<uint8_t>(length >> shift);
  out.reserve(out.size() + length + input.size());
  for (size_t k = 0; k < copies; k++) out.insert(out.end(), unit.begin(), unit.end());
  out.insert(out.end(), tail.begin(), tail.end());
  out.insert(out.end(), input.begin() + static_cast<long>(longest->data + longest->length), input.end());
  return out;
}

// The texts of the first two markers found in the input's bytes.
static std::vector<std::string> marker_texts(std::span<const uint8_t> input) {
  std::vector<std::string> texts;
  for (size_t at = 0; at + 3 <= input.size() && texts.size() < 2; at++) {
    size_t length = input[at + 2];
    if (input[at] != 0xFF || input[at + 1] != 0x06 || length >= 0x80 || input.size() - at - 3 < length) continue;
    texts.emplace_back(input.begin() + static_cast<long>(at + 3), input.begin() + static_cast<long>(at + 3 + length));
    at += 2 + length;
  }
  return texts;
}

// A marker bound of the options given the input's marker texts.
static void name_marker(std::optional<tracksnip::bound>& end, const std::vector<std::string>& texts) {
  auto* name = end ? std::get_if<tracksnip::bound::marker_name>(&end->at) : nullptr;
  if (name == nullptr || name->text.size() < 2 || name->text[0] != '@' || texts.empty()) return;
  const std::string& text = name->text[1] == '2' && texts.size() > 1 ? texts[1] : texts[0];
  name->text = text + name->text.substr(2);
}

std::optional<tracksnip::options> with_input_markers(const tracksnip::options& opts, std::span<const uint8_t> input) {
  auto marker = [](const std::optional<tracksnip::bound>& b) {
    return b && std::holds_alternative<tracksnip::bound::marker_name>(b->at);
  };
  if (!marker(opts.start) && !marker(opts.end)) return std::nullopt;
  std::vector<std::string> texts = marker_texts(input);
  tracksnip::options named = opts;
  name_marker(named.start, texts);
  name_marker(named.end, texts);
  return named;
}

scratch_folder::scratch_folder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "tracksnip-fuzz-XXXXXX").string();
  check(mkdtemp(pattern.data()) != nullptr);
  folder_ = pattern;
}

scratch_folder::~scratch_folder() {
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

std::string scratch_folder::input(std::span<const uint8_t> bytes) {
  for (const std::filesystem::directory_entry& e : std::filesystem::directory_iterator(folder_))
    std::filesystem::remove(e.path());
  std::string in = path("in.mid");
  std::ofstream(in, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return in;
}

std::optional<std::vector<uint8_t>> file_bytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), {});
}

threads_for_any_size::threads_for_any_size() : before_(tracksnip::current_speed_limits()) {
  tracksnip::speed_limits limits = before_;
  limits.tracks_from = 0;
  limits.track_average_from = 0;
  tracksnip::set_speed_limits(limits);
}

threads_for_any_size::~threads_for_any_size() { tracksnip::set_speed_limits(before_); }

}  // namespace fuzzing
