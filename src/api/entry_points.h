// The runs between files as the command line starts them: like cut_file and cut_pieces, but a
// run ended by a signal first removes its temporary files, since the process is the run.
#pragma once

#include <string>

#include "tracksnip/tracksnip.h"

namespace tracksnip {

result cut_between_files(const options& opts, const std::string& in, const std::string& out, bool remove_on_signals);
result split_files(const options& opts, const std::string& in, const std::string& out_pattern, bool remove_on_signals);

}  // namespace tracksnip
