// Joystick state mapping: turns the raw axes and buttons the window system reports
// into the program's two sticks, two triggers and 32 logical buttons. Pure data in,
// data out; reading the device and enumerating ports is done by the host.
#pragma once

#include "runtime/array.h"

namespace vojoy {

constexpr int kMaxJoysticks = 4;       // ports 0-3
constexpr int kWindowSystemJoysticks = 16;
constexpr int kLogicalButtons = 32;

// Layout P: a pad reporting exactly 5 axes and 14 buttons; layout Q: every other pad.
enum class Layout { P, Q };

Layout LayoutFor(int axisCount, int buttonCount);

struct Reading {
    float joyx[2] = {0, 0};
    float joyy[2] = {0, 0};
    float joyz[2] = {0, 0};
    bool buttons[kLogicalButtons] = {};
};

// The state for the raw values. Axes and buttons at or past the reported counts
// read as 0; a raw button is pressed only when its value is exactly 1.
Reading MapJoystick(const float* axes, int axisCount, const unsigned char* rawButtons, int buttonCount);

// Copies a reading into a joystick state's arrays (as many entries as each holds).
// Returns true, the result of a successful poll.
bool StoreReading(const Reading& r, Array<float> joyx, Array<float> joyy, Array<float> joyz, Array<bool> buttons);

}  // namespace vojoy
