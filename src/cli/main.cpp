// The tracksnip executable.
#include "cli/run.h"

int main(int argc, char** argv) { return tracksnip_main(argc, argv); }
