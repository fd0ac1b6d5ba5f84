// Opening the input and the output. The output is written to a temporary file beside it and
// renamed over it only after a complete run, so a failed run leaves the output path untouched.
#pragma once

// "-" is standard input. An input that cannot be sought (a pipe) is first copied to a
// temporary file, since the tempo prescan returns to the first track.
void open_input(const char* name);
void close_input();

// "-" is standard output, which gets the file only once it is complete.
// Devices, FIFOs and terminals are written directly.
void open_output(const char* name);
// Closes the output and puts it in place; a failed write ends the run.
void commit_output(const char* name);
// Drops a partly written output after a failed run.
void discard_output();
