// State of the random module (the generator itself is inline in runtime/random.h).
#include "runtime/random.h"

int vo_random_Seed = kRandomInitialSeed;
