// A survey of every track before the copy: the file's length and its markers, which bounds in
// bars and at markers need before the first track is cut.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "smf/input.h"
#include "smf/marker.h"
#include "smf/msgbuf.h"

namespace tracksnip {

struct file_survey {
  tick_count length = 0;        // the latest time any track reaches
  std::vector<marker> markers;  // in time order; a tie in track order
};

// Reads the ntrks track chunks from the input's position with the event reader and returns
// the input there; an error that ends the reading names the track it lies in.
file_survey survey_tracks(smf_input& in, message_buffer& msg, int ntrks);

}  // namespace tracksnip
