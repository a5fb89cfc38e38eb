// The module entry points a program linking the host must define. Each test builds its
// own host and game through GameDriver, which initialises the modules itself.
#include "host/game.h"

int voInit() { return 0; }
int voMain() { return 0; }
