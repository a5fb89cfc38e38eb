// The module entry points a program linking the host must define; the file tests make
// their hosts themselves, so both are empty.
#include "host/game.h"

int voInit() { return 0; }
int voMain() { return 0; }
