// The tracksnip executable.
#include "cli/command_line.h"

int main(int argc, char** argv) { return tracksnip::run_command_line(argc, argv); }
