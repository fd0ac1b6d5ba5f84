// The command line: option lookup, the options' values, the version and usage texts.
#pragma once

#include "tracksnip/tracksnip.h"

namespace tracksnip {

// Position in argv of the argument after the last one equal to name, or -1.
int getarg(const char* name, int argc, char** argv);

}  // namespace tracksnip
