// One run's state, owned by the run and passed by reference, and the run sequence over it.
#pragma once

#include <array>
#include <string>

#include "common/interval.h"
#include "common/messages.h"
#include "filter/copy_filter.h"
#include "smf/header.h"
#include "smf/input.h"
#include "smf/msgbuf.h"
#include "smf/output.h"
#include "smf/trackbuf.h"
#include "tempo/bar_map.h"
#include "tempo/tempo_map.h"
#include "tracksnip/tracksnip.h"

namespace tracksnip {

struct run_context {
  explicit run_context(const options& opts);
  run_context(const run_context&) = delete;
  run_context& operator=(const run_context&) = delete;

  // Track i (from 0) is written: by -trks for the first 32, and every track without a list.
  bool track_selected(int i) const { return i < 32 ? tocopy[static_cast<size_t>(i)] : !trkflag; }

  const options& opts;
  messages texts;
  smf_input in;
  smf_header header;
  message_buffer msg;
  track_buffer track;
  tempo_map tempo{0};
  bar_map bars{0};  // from the first track's time signatures, as the tempo map from its tempos
  // The selection.
  std::array<bool, 32> tocopy;    // track i (from 0) is written
  std::array<bool, 16> ctocopy;   // channel c (from 0) is copied
  bool trkflag = false;           // a track list was given (tracks past the 32nd are then dropped)
  bool chnflag = false;           // a channel list was given
  interval bounds;
  copy_filter filter{bounds, ctocopy, track, msg, texts};
};

// The run once the input is attached: reads the header, writes the output to out (the copy or
// the replace mode) and returns the interval's length in seconds.
double run_sequence(run_context& run, byte_sink& out);

// The duration line as printed: "%f\n".
std::string duration_text(double seconds);

}  // namespace tracksnip
