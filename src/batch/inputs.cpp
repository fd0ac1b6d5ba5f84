// Finding a batch's inputs and placing their outputs.
#include "batch/inputs.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <system_error>

#include "common/failure.h"
#include "common/streams.h"

namespace fs = std::filesystem;

namespace tracksnip {

[[noreturn]] static void refuse_inputs(const std::string& message) { throw run_failure{.message = message}; }

bool is_folder(const std::string& name) {
  struct stat st;
  return !is_standard_stream(name) && stat(name.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The file names a folder's search takes: a MIDI file's extensions, in any case.
static bool is_midi_name(const fs::path& path) {
  std::string ext = path.extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  return ext == ".mid" || ext == ".midi" || ext == ".kar" || ext == ".smf" || ext == ".rmi";
}

// A folder as the search meets it: its device and inode.
struct folder_id {
  dev_t device = 0;
  ino_t inode = 0;
  bool exists = false;
};

static folder_id identify(const std::string& name) {
  struct stat st;
  if (stat(name.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return {};
  return {st.st_dev, st.st_ino, true};
}

// A path as a place to compare: absolute, its links and dots resolved as far as it exists.
static std::string place_of(const std::string& path) {
  std::error_code ec;
  fs::path place = fs::weakly_canonical(fs::absolute(path, ec), ec);
  return ec ? fs::path(path).lexically_normal().string() : place.string();
}

// The inputs found so far: each one's path, its output's path below the output folder, and the
// place it stands (a found file's, that of its folder plus its path below it).
struct found_inputs {
  std::vector<batch_input> inputs;
  std::vector<std::string> relatives;
  std::vector<std::string> places;
};

// The MIDI files below folder, sorted, the output folder's own left out; each with its path
// relative to folder.
static void search_folder(const std::string& folder, const folder_id& outdir, found_inputs& found) {
  std::vector<std::pair<std::string, std::string>> files;
  std::error_code ec;
  auto cannot_read = [&](const std::string& name) {
    refuse_inputs("cannot read folder " + name + ": " + ec.message() + " (give a folder you may read)");
  };
  fs::recursive_directory_iterator walk(folder, ec);
  if (ec) cannot_read(folder);
  for (; walk != fs::recursive_directory_iterator(); walk.increment(ec)) {
    const fs::directory_entry& entry = *walk;
    std::error_code kind_error;
    if (entry.is_directory(kind_error)) {
      folder_id id = identify(entry.path().string());
      if (outdir.exists && id.exists && id.device == outdir.device && id.inode == outdir.inode)
        walk.disable_recursion_pending();
    } else if (entry.is_regular_file(kind_error) && is_midi_name(entry.path())) {
      files.emplace_back(entry.path().string(), entry.path().lexically_relative(folder).string());
    }
  }
  if (ec) cannot_read(folder);
  std::sort(files.begin(), files.end());
  fs::path folder_place = place_of(folder);
  for (auto& [path, relative] : files) {
    found.inputs.push_back({path, "", ""});
    found.places.push_back((folder_place / relative).lexically_normal().string());
    found.relatives.push_back(std::move(relative));
  }
}

// The lines of the list file (or standard input), each a path; empty lines left out.
static std::vector<std::string> listed_paths(const std::string& files_from) {
  bool from_stdin = is_standard_stream(files_from);
  FILE* list = from_stdin ? stdin : std::fopen(files_from.c_str(), "r");
  if (list == nullptr)
    refuse_inputs("cannot open the list of inputs " + files_from + ": " + std::generic_category().message(errno));
  std::vector<std::string> paths;
  std::string line;
  for (int c; (c = std::fgetc(list)) != EOF;) {
    if (c != '\n') {
      line += static_cast<char>(c);
      continue;
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) paths.push_back(line);
    line.clear();
  }
  if (!line.empty()) paths.push_back(line);
  bool failed = std::ferror(list) != 0;
  if (!from_stdin) std::fclose(list);
  if (failed) refuse_inputs("cannot read the list of inputs " + files_from);
  return paths;
}

// The pattern of the pieces' names for a stem: the stem with each % doubled, then -%03d.mid.
static std::string as_piece_pattern(const fs::path& stem) {
  std::string pattern;
  for (char c : stem.string()) pattern += c == '%' ? "%%" : std::string(1, c);
  return pattern + "-%03d.mid";
}

// Sets each input's output below outdir; fatal for two inputs with one output and for an output
// that is an input.
static void place_outputs(found_inputs& found, const std::string& outdir, bool pieces) {
  std::vector<batch_input>& inputs = found.inputs;
  const std::vector<std::string>& relatives = found.relatives;
  std::string base = place_of(outdir);
  std::set<std::string> input_places(found.places.begin(), found.places.end());
  std::map<std::string, size_t> taken;
  for (size_t k = 0; k < inputs.size(); k++) {
    fs::path relative = fs::path(relatives[k]).lexically_normal();
    inputs[k].folder = (fs::path(outdir) / relative.parent_path()).string();
    inputs[k].output = pieces ? as_piece_pattern(fs::path(inputs[k].folder) / relative.stem())
                              : (fs::path(outdir) / relative).string();
    if (pieces) relative.replace_filename(relative.stem().string() + "-%03d.mid");
    std::string place = (fs::path(base) / relative).lexically_normal().string();
    auto [first, fresh] = taken.emplace(place, k);
    if (!fresh)
      refuse_inputs("two inputs would write " + inputs[k].output + ": " + inputs[first->second].path + " and " +
                    inputs[k].path + " (name one of them differently, or give them in their folders)");
    if (input_places.count(place) != 0)
      refuse_inputs("the output " + inputs[k].output +
                    " would replace an input (give an output folder apart from the inputs)");
  }
}

std::vector<batch_input> gather_inputs(const std::vector<std::string>& named, const std::string& files_from,
                                       const std::string& outdir, bool pieces) {
  std::vector<std::string> paths = named;
  if (!files_from.empty()) {
    std::vector<std::string> listed = listed_paths(files_from);
    paths.insert(paths.end(), listed.begin(), listed.end());
  }
  if (paths.empty()) refuse_inputs("no input: name MIDI files or folders that hold them");
  folder_id out_folder = outdir.empty() ? folder_id{} : identify(outdir);
  found_inputs found;
  for (const std::string& path : paths) {
    if (is_standard_stream(path))
      refuse_inputs("standard input cannot be one of many inputs (give -files-from - to read their names from it)");
    if (is_folder(path)) {
      search_folder(path, out_folder, found);
    } else {
      found.inputs.push_back({path, "", ""});
      found.relatives.push_back(fs::path(path).filename().string());
      if (!outdir.empty()) found.places.push_back(place_of(path));
    }
  }
  if (!outdir.empty()) place_outputs(found, outdir, pieces);
  return std::move(found.inputs);
}

}  // namespace tracksnip
