// Joystick layouts as tables: where each stick value and each logical button comes
// from on the two pad layouts the program knows. No dead zone, smoothing or
// calibration is applied; values pass through as read, negated where marked.
#include "host/joystick.h"

namespace vojoy {
namespace {

constexpr int kLayoutPAxes = 5;
constexpr int kLayoutPButtons = 14;

// One stick value: a raw axis (optionally negated) or a raw button as 0.0 / 1.0.
struct Source {
    enum Kind { Axis, Button } kind;
    int index;
    float sign;
};

// Order: joyx[0], joyy[0], joyz[0], joyx[1], joyy[1], joyz[1].
constexpr Source kSticksP[6] = {
    {Source::Axis, 0, 1},  {Source::Axis, 1, -1}, {Source::Axis, 2, 1},
    {Source::Axis, 4, 1},  {Source::Axis, 3, -1}, {Source::Axis, 2, -1},
};
constexpr Source kSticksQ[6] = {
    {Source::Axis, 0, 1},  {Source::Axis, 1, 1},  {Source::Button, 6, 1},
    {Source::Axis, 2, 1},  {Source::Axis, 3, -1}, {Source::Button, 7, 1},
};

// Raw button behind logical buttons 0-13; logical buttons 14-31 are never pressed.
constexpr int kMappedButtons = 14;
constexpr int kButtonsP[kMappedButtons] = {0, 1, 2, 3, 4, 5, 6, 7, 13, 10, 11, 12, 8, 9};
constexpr int kButtonsQ[kMappedButtons] = {1, 2, 0, 3, 4, 5, 8, 9, 15, 12, 13, 14, 10, 11};

}  // namespace

Layout LayoutFor(int axisCount, int buttonCount) {
    return axisCount == kLayoutPAxes && buttonCount == kLayoutPButtons ? Layout::P : Layout::Q;
}

Reading MapJoystick(const float* axes, int axisCount, const unsigned char* rawButtons, int buttonCount) {
    auto axis = [&](int i) { return axes && i < axisCount ? axes[i] : 0.0f; };
    auto pressed = [&](int i) { return rawButtons && i < buttonCount && rawButtons[i] == 1; };

    const bool p = LayoutFor(axisCount, buttonCount) == Layout::P;
    const Source* sticks = p ? kSticksP : kSticksQ;
    const int* buttons = p ? kButtonsP : kButtonsQ;

    Reading r;
    float* out[6] = {&r.joyx[0], &r.joyy[0], &r.joyz[0], &r.joyx[1], &r.joyy[1], &r.joyz[1]};
    for (int i = 0; i < 6; ++i) {
        const Source& s = sticks[i];
        *out[i] = s.kind == Source::Axis ? s.sign * axis(s.index) : (pressed(s.index) ? 1.0f : 0.0f);
    }
    for (int b = 0; b < kMappedButtons; ++b) r.buttons[b] = pressed(buttons[b]);
    return r;
}

bool StoreReading(const Reading& r, Array<float> joyx, Array<float> joyy, Array<float> joyz, Array<bool> buttons) {
    for (int i = 0; i < 2; ++i) {
        if (i < joyx.Length()) joyx[i] = r.joyx[i];
        if (i < joyy.Length()) joyy[i] = r.joyy[i];
        if (i < joyz.Length()) joyz[i] = r.joyz[i];
    }
    for (int b = 0; b < kLogicalButtons && b < buttons.Length(); ++b) buttons[b] = r.buttons[b];
    return true;
}

}  // namespace vojoy
