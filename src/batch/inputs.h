// The inputs of a batch and their outputs: the files and folders named, and those a list file
// names one a line; the MIDI files found below each folder; each input's place in the output
// folder, and the checks made on them before any input is read.
#pragma once

#include <string>
#include <vector>

namespace tracksnip {

// One input and where its output goes.
struct batch_input {
  std::string path;    // as named, or as found below a named folder
  std::string output;  // the output file (with pieces, their name pattern, each % of it doubled)
  std::string folder;  // the folder the output goes into
};

// The inputs named, then those listed in the file files_from (empty: none; "-": standard input),
// one path a line; a folder stands for the MIDI files found below it (.mid, .midi, .kar, .smf,
// .rmi in any case), sorted, but none inside the output folder. Each input's output is outdir
// plus its path below the folder it was found in, or for a file named its name alone; with
// pieces, the pattern STEM-%03d.mid beside it. Fatal for a folder or list that cannot be read,
// standard input named as an input, nothing named at all, two inputs with one output, and an output
// that is an input. With outdir empty (a catalog), the inputs alone.
std::vector<batch_input> gather_inputs(const std::vector<std::string>& named, const std::string& files_from,
                                       const std::string& outdir, bool pieces);

// Whether a name names a folder (standard input does not).
bool is_folder(const std::string& name);

}  // namespace tracksnip
