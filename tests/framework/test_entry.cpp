// The module entry points a program linking the host must define. The framework tests
// build their hosts and applications themselves, so both are empty.
#include "host/game.h"

int voInit() { return 0; }
int voMain() { return 0; }
