// The module entry points a program linking the host must define. The server tests
// build their hosts themselves, so both are empty.
#include "host/game.h"

int voInit() { return 0; }
int voMain() { return 0; }
