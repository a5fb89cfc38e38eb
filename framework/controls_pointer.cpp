// The pointer: the mouse and up to ten touches turned into vo_kelp_KELP_Touch in
// virtual-screen units, the primary pointer globals, and the pointer stick that a held
// drag makes. The keyboard and pads are in controls.cpp.
#include "framework/controls.h"
#include "runtime/convert.h"
#include "framework/globals.h"
#include "host/input.h"  // vo_input_MouseX, vo_input_TouchX

namespace kelp {

// A drag 64 units right of the centre is a full stick; past that the centre follows
// the pointer 8 units per update, so reversing the drag answers quickly:
//
//   pointer  400   500   500   500  ...
//   centre   400   408   416   424
//   value     0     1     1     1   (until pointer - centre < 64)
float PointerStickAxis(int pos, int& centre) {
    float v = static_cast<float>(static_cast<long long>(pos) - centre) / kPointerStickRange;
    if (v < -1) {
        v = -1;
        centre -= kPointerCentreCreep;
    } else if (v > 1) {
        v = 1;
        centre += kPointerCentreCreep;
    }
    return v;
}

}  // namespace kelp

void vo_kelp_DoPointer() {
    // Before the first render the scale is still 0; pointer units then equal pixels.
    const float scale = vo_kelp_KELP_Scale > 0 ? vo_kelp_KELP_Scale : 1.0f;
    float* touch = vo_kelp_KELP_Touch.begin();

    touch[kTouchPrimary] = vo_kelp__Held(c_InputDevice::kMouseLeft) ? 1.0f : 0.0f;
    touch[kTouchPrimary + 1] = vo_input_MouseX() / scale;
    touch[kTouchPrimary + 2] = vo_input_MouseY() / scale;
    touch[0] = 0;

    bool first = true;
    for (int t = 0; t < kTouchEntries; ++t) {
        float* entry = touch + kTouchStride * t;
        if (!vo_kelp__Held(c_InputDevice::kTouchBase + t)) {
            entry[0] = 0;
            continue;
        }
        if (vo_kelp_isOuya == 1) {  // console: touches carry no position
            entry[0] = 0;
            entry[1] = entry[2] = kPointerNone;
        } else {
            entry[0] = 1;
            entry[1] = vo_input_TouchX(t) / scale;
            entry[2] = vo_input_TouchY(t) / scale;
        }
        if (first) {
            first = false;
            touch[kTouchPrimary] = 1;
            touch[kTouchPrimary + 1] = entry[1];
            touch[kTouchPrimary + 2] = entry[2];
        }
    }

    vo_kelp_mdAll = voTruncToInt(touch[kTouchPrimary]);
    vo_kelp_mx = voTruncToInt(touch[kTouchPrimary + 1]);
    vo_kelp_my = voTruncToInt(touch[kTouchPrimary + 2]);

    if (vo_kelp_mdAll == 0) {
        vo_kelp_mwx = vo_kelp_mwy = kPointerNone;
        vo_kelp_mPadcx = kPointerNone;
        vo_kelp_mdis[0] = 0;
        return;
    }
    if (vo_kelp_mPadcx == kPointerNone) {  // a drag starts where the pointer went down
        vo_kelp_mPadcx = vo_kelp_mx;
        vo_kelp_mPadcy = vo_kelp_my;
    }
    if (vo_kelp_mPadcx >= kPointerValidMin && vo_kelp_KELP_AllowMouseControl == 1) {
        vo_kelp_mPadx = kelp::PointerStickAxis(vo_kelp_mx, vo_kelp_mPadcx);
        vo_kelp_mPady = kelp::PointerStickAxis(vo_kelp_my, vo_kelp_mPadcy);
    }
    if (vo_kelp_mwx >= kPointerValidMin) {
        vo_kelp_msx = vo_kelp_mx - vo_kelp_mwx;
        vo_kelp_msy = vo_kelp_my - vo_kelp_mwy;
    }
    vo_kelp_mwx = vo_kelp_mx;
    vo_kelp_mwy = vo_kelp_my;
}
