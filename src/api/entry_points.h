// The runs between files as the command line starts them: like cut_file and cut_pieces, but a
// run ended by a signal first removes its temporary files, since the process is the run; and
// like list_file, but printing the listing as it is written.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "tracksnip/tracksnip.h"

namespace tracksnip {

result cut_between_files(const options& opts, const std::string& in, const std::string& out, bool remove_on_signals);
// As list_file, with the listing's text handed to out as it is written, so that it is never held
// whole; the error, warnings and other texts are in the result as list_file's are.
result list_files(const options& opts, const std::string& in, bool json,
                  const std::function<void(std::string_view)>& out);
// The piano roll of roll_file written to the file named out ("-": standard output), nothing said.
result roll_files(const options& opts, const std::string& in, const std::string& out, int width,
                  bool remove_on_signals);
result split_files(const options& opts, const std::string& in, const std::string& out_pattern, bool remove_on_signals);

}  // namespace tracksnip
