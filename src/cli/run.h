// One whole run of tracksnip, from the argument vector to the exit status.
#pragma once

// Runs tracksnip in-process: resets the run state, runs, prints any failure's message,
// and returns the exit status.
int tracksnip_main(int argc, char** argv);
