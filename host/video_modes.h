// The window system's video modes as the host reports them: the filter that keeps the
// modes an application may choose from. The application's list of distinct sizes is
// built from these one layer up (app/display_mode.h).
#pragma once

#include "host/game.h"
#include "runtime/array.h"

// One video mode as the window system lists it.
struct VoVideoMode {
  int width;
  int height;
  int refreshRate;  // Hz; 0 when the window system does not know
};

// The modes the host reports: those at 60 Hz or an unknown rate, in the given order.
Array<VoDisplayMode*> VoFilterDisplayModes(const VoVideoMode* modes, int count);
