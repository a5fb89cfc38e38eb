// Everything of the runtime core in one include: collector, Object, String, Array,
// stacks, maps, math, random numbers and runtime errors.
#pragma once

#include "runtime/array.h"
#include "runtime/error.h"
#include "runtime/gc.h"
#include "runtime/map.h"
#include "runtime/math.h"
#include "runtime/object.h"
#include "runtime/random.h"
#include "runtime/stack.h"
#include "runtime/string.h"
