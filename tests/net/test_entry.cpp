// The module entry points a program linking the host must define. The network tests
// build their sockets and requests themselves, so both are empty.
#include "host/game.h"

int voInit() { return 0; }
int voMain() { return 0; }
