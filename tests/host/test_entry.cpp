// The module entry points a program linking the host must define. The host tests build
// their hosts and delegates themselves, so both are empty.
#include "host/game.h"

int voInit() { return 0; }
int voMain() { return 0; }
