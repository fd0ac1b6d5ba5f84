// The tracksnip executable.
#include "tracksnip/tracksnip.h"

int main(int argc, char** argv) { return tracksnip::run_command_line(argc, argv); }
