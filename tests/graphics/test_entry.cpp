// The module entry points a program linking the host must define; the graphics tests
// set up their host, device and context themselves, so both are empty.
#include "host/game.h"

int voInit() { return 0; }
int voMain() { return 0; }
