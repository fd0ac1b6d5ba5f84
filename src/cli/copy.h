// The copy: every input track in order, each verbatim or filtered, the selected ones written.
#pragma once

#include "cli/run.h"

namespace tracksnip {

void mfwrite(run_context& run, byte_sink& out);
// Reads the next track chunk into a fresh track buffer, unparsed; false when the input has ended.
bool copytrack_verbatim(run_context& run);
// A track the header declares but the input lacks: a warning, and an empty track where it is written.
void write_missing_track(run_context& run, int i, bool selected, byte_sink& out);

}  // namespace tracksnip
