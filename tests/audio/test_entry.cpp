// The module entry points a program linking the host must define; the audio tests
// build their hosts and delegates themselves.
#include "host/game.h"

int voInit() { return 0; }
int voMain() { return 0; }
