// RIFF MIDI (.rmi): a RIFF container of form RMID whose data chunk holds a Standard MIDI File,
// sometimes with INFO or DISP chunks beside it.
#pragma once

#include <optional>
#include <string>

#include "smf/input.h"

namespace tracksnip {

struct riff_midi {
  int64_t begin = 0, end = 0;  // the data chunk's bytes: the MIDI file, at these input offsets
  std::string name;            // the INFO list's INAM and ICOP texts, when it has them
  std::string copyright;
};

// An input that begins as a RIFF MIDI file is checked as a container and narrowed to the MIDI
// file in its data chunk, whose offsets stay those of the whole input; any other input is left
// at its start and gives nothing. A damaged container is fatal.
std::optional<riff_midi> open_riff_midi(smf_input& in);

}  // namespace tracksnip
