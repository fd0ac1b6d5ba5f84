// Bounds given in bars (-frombar, -tobar) and at markers (-frommarker, -tomarker).
#pragma once

#include "cut/run.h"

namespace tracksnip {

// Turns the run's bar and marker bounds into tick bounds; the first track's maps must be read.
void convert_musical_bounds(run_context& run);

}  // namespace tracksnip
