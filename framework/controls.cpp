// Unified controls: the key and pad-button tables, the shaping of one control block
// (digital directions, the smoothed stick with its dead zone and release easing), the
// keyboard-into-pad mix, and the queries. The pointer lives in controls_pointer.cpp.
//
// A source reads as held while its key is down, and also in the one update after a
// press that was already released again before that update began (a quick tap, or any
// tap on a machine that renders slowly), so no press goes unseen:
//
//   events:     down A, up A          (both between two updates)
//   update:            | held(A)=1 |  held(A)=0 |
#include "framework/controls.h"

#include <cmath>
#include <iterator>  // std::size

#include "framework/globals.h"
#include "host/input.h"  // vo_input_KeyDown, vo_input_KeyHit, vo_input_JoyX, vo_input_JoyY

namespace {

// One control fed by up to four input codes.
struct ControlKeys {
    int control;
    int count;
    int codes[4];
};

// Keyboard: key codes of the input device.
constexpr ControlKeys kKeyboardKeys[] = {
    {kCtlUp, 3, {38, 87, 104}},          // up arrow, W, keypad 8
    {kCtlDown, 4, {40, 83, 98, 101}},    // down arrow, S, keypad 2, keypad 5
    {kCtlLeft, 3, {37, 65, 100}},        // left arrow, A, keypad 4
    {kCtlRight, 3, {39, 68, 102}},       // right arrow, D, keypad 6
    {kCtlButton1 + 0, 4, {90, 74, 32, 13}},  // Z, J, space, enter
    {kCtlButton1 + 1, 3, {88, 75, 17}},      // X, K, control
    {kCtlButton1 + 2, 3, {67, 76, 16}},      // C, L, shift
    {kCtlButton1 + 3, 2, {86, 73}},          // V, I
    {kCtlButton1 + 4, 2, {66, 85}},          // B, U
    {kCtlButton1 + 5, 2, {78, 79}},          // N, O
    {kCtlMenu, 4, {27, 192, 46, 8}},         // escape, backquote, delete, backspace
};

// Pads: logical button numbers of one pad (its key code is 256 + 32 * pad + button).
constexpr ControlKeys kPadButtons[] = {
    {kCtlButton1 + 0, 1, {0}},
    {kCtlButton1 + 1, 1, {1}},
    {kCtlButton1 + 2, 1, {2}},
    {kCtlButton1 + 3, 1, {3}},
    {kCtlButton1 + 4, 1, {4}},
    {kCtlButton1 + 5, 1, {5}},
    {kCtlMenu, 3, {6, 7, 14}},
    {kCtlLeft, 1, {8}},
    {kCtlUp, 1, {9}},
    {kCtlRight, 1, {10}},
    {kCtlDown, 1, {11}},
};
constexpr int kPadKeyBase = 256;
constexpr int kPadKeyStride = 32;

// The elements every update clears before reading its sources; 21 and 22 are not
// among them: the smoothed stick carries over.
constexpr int kClearedEach[] = {kCtlUp, kCtlLeft, kCtlRight, kCtlDown, 10, 11, 12, 13, 14, 15,
                                kCtlMenu, kCtlStick2X, kCtlStick2Y};

// Stores `held` into the one source flag that a control number names.
void SetSourceFlag(kelp::ControlSource& src, int control, bool held) {
    switch (control) {
        case kCtlUp: src.up = src.up || held; break;
        case kCtlDown: src.down = src.down || held; break;
        case kCtlLeft: src.left = src.left || held; break;
        case kCtlRight: src.right = src.right || held; break;
        case kCtlMenu: src.menu = src.menu || held; break;
        default: {
            const int b = control - kCtlButton1;
            if (b >= 0 && b < kCtlButtons) src.button[b] = src.button[b] || held;
        }
    }
}

template <class IsDown>
void ReadTable(kelp::ControlSource& src, const ControlKeys* rows, int count, IsDown isDown) {
    for (int i = 0; i < count; ++i) {
        bool held = false;
        for (int k = 0; k < rows[i].count; ++k) held = held || isDown(rows[i].codes[k]);
        SetSourceFlag(src, rows[i].control, held);
    }
}

// Moves v by step towards 0, stopping there.
float TowardZero(float v, float step) {
    if (v > 0) return v - step > 0 ? v - step : 0;
    if (v < 0) return v + step < 0 ? v + step : 0;
    return 0;
}

float Clamp1(float v) { return v < -1 ? -1 : (v > 1 ? 1 : v); }

// The block a player number selects for a single-block read, or -1.
int BlockOf(int player) {
    if (player == kPlayerMain) return vo_kelp_KELP_MixControls == 1 ? 1 : 0;
    if (player == kPlayerKeyboard) return 0;
    if (player >= 0 && player < kCtlPads) return player + 1;
    return -1;
}

}  // namespace

namespace kelp {

// Per update, per block (times flow left to right):
//
//   clear digital -> read sources -> dead zone -> ease released axes by 0.25
//   -> push held directions by 0.4, clamp -> a live stick overrides -> digital from stick
//
// So holding right reads 0.4, 0.8, 1, 1, ... and releasing it 0.75, 0.5, 0.25, 0.
void BuildControlBlock(float* block, const ControlSource& src) {
    for (int e : kClearedEach) block[e] = 0;

    for (int b = 0; b < kCtlButtons; ++b) block[kCtlButton1 + b] = src.button[b] ? 1.0f : 0.0f;
    block[kCtlMenu] = src.menu ? 1.0f : 0.0f;

    if (std::fabs(src.stick2X) > kStickDeadZone || std::fabs(src.stick2Y) > kStickDeadZone) {
        block[kCtlStick2X] = src.stick2X;
        block[kCtlStick2Y] = src.stick2Y;
    }
    float sx = src.stickX;
    float sy = src.stickY;
    if (std::fabs(sx) < kStickDeadZone && std::fabs(sy) < kStickDeadZone) sx = sy = 0;

    float& ax = block[kCtlStickX];
    float& ay = block[kCtlStickY];
    if (!src.left && !src.right && sx == 0) ax = TowardZero(ax, kStickRelease);
    if (!src.up && !src.down && sy == 0) ay = TowardZero(ay, kStickRelease);
    if (src.left) ax -= kStickPush;
    if (src.right) ax += kStickPush;
    if (src.up) ay -= kStickPush;
    if (src.down) ay += kStickPush;
    ax = Clamp1(ax);
    ay = Clamp1(ay);
    if (std::fabs(sx) >= kStickDeadZone || std::fabs(sy) >= kStickDeadZone) {
        ax = sx;
        ay = sy;
    }

    block[kCtlUp] = (src.up || sy < -kStickDeadZone) ? 1.0f : 0.0f;
    block[kCtlLeft] = (src.left || sx < -kStickDeadZone) ? 1.0f : 0.0f;
    block[kCtlRight] = (src.right || sx > kStickDeadZone) ? 1.0f : 0.0f;
    block[kCtlDown] = (src.down || sy > kStickDeadZone) ? 1.0f : 0.0f;

    if (src.disabled) {
        for (int e = 0; e <= kCtlDisabledLast; ++e) block[e] = 0;
    }
}

void MixControlBlocks(float* keyboard, float* pad0) {
    for (int e = 0; e < kCtlBlockSize; ++e) pad0[e] += keyboard[e];
    pad0[kCtlStickX] = Clamp1(pad0[kCtlStickX]);
    pad0[kCtlStickY] = Clamp1(pad0[kCtlStickY]);
}

}  // namespace kelp

bool vo_kelp__Held(int code) { return vo_input_KeyDown(code) || vo_input_KeyHit(code) > 0; }

void vo_kelp_DoControls() {
    float* control = vo_kelp_KELP_Control.begin();

    kelp::ControlSource keys;
    ReadTable(keys, kKeyboardKeys, static_cast<int>(std::size(kKeyboardKeys)),
              [](int code) { return vo_kelp__Held(code); });
    kelp::BuildControlBlock(control, keys);

    const bool invertLeft = vo_kelp_KELP_Set[kSetInvertLeftY] == 1;
    const bool invertRight = vo_kelp_KELP_Set[kSetInvertRightY] == 1;
    for (int pad = 0; pad < kCtlPads; ++pad) {
        kelp::ControlSource src;
        const int base = kPadKeyBase + kPadKeyStride * pad;
        ReadTable(src, kPadButtons, static_cast<int>(std::size(kPadButtons)),
                  [base](int button) { return vo_kelp__Held(base + button); });
        src.stickX = vo_input_JoyX(0, pad);
        src.stickY = vo_input_JoyY(0, pad);
        src.stick2X = vo_input_JoyX(1, pad);
        src.stick2Y = vo_input_JoyY(1, pad);
        if (invertLeft) src.stickY = -src.stickY;
        if (invertRight) src.stick2Y = -src.stick2Y;
        src.disabled = vo_kelp_Joy_Disable[pad] == 1;
        kelp::BuildControlBlock(control + kCtlBlockSize * (pad + 1), src);
    }

    if (vo_kelp_KELP_MixControls == 1) kelp::MixControlBlocks(control, control + kCtlBlockSize);
}

float vo_kelp_PlayKey(int control, int player) {
    if (control == kCtlMenuAlias) control = kCtlMenu;
    if (control < 0 || control >= kCtlBlockSize) return 0;
    if (player == kPlayerAll) {
        float sum = 0;
        for (int b = 0; b < kCtlBlocks; ++b) sum += vo_kelp_KELP_Control[kCtlBlockSize * b + control];
        return sum;
    }
    const int block = BlockOf(player);
    return block < 0 ? 0 : vo_kelp_KELP_Control[kCtlBlockSize * block + control];
}

float vo_kelp_ControlX(int player, int stick) {
    if (player < kPlayerMain || player >= kCtlPads) return 0;
    if (vo_kelp_mdAll > 0 && (player == kPlayerMain || player == 0)) return vo_kelp_mPadx;
    const int element = stick == 0 ? kCtlStickX : (stick == 1 ? kCtlStick2X : -1);
    if (element < 0) return 0;
    return vo_kelp_KELP_Control[kCtlBlockSize * BlockOf(player) + element];
}

void vo_kelp_GuessControlMethod() {
    vo_kelp_KeyPadMouse = kMethodPad;
    for (int b = 0; b < 4; ++b) {
        if (vo_kelp_KELP_Control[kCtlButton1 + b] != 0) vo_kelp_KeyPadMouse = kMethodKeyboard;
    }
    if (vo_kelp_KELP_Touch[kTouchPrimary] != 0) vo_kelp_KeyPadMouse = kMethodPointer;
}

void vo_kelp_LockKeys() {
    for (int i = 0; i < kLatchSlots; ++i) {
        vo_kelp_kdis[i] = 1;
        vo_kelp_mdis[i] = 1;
    }
}

namespace {

// Calls hit(x, y) for every touch entry that is down; true as soon as one hits.
template <class Hit>
bool AnyTouch(Hit hit) {
    for (int t = 0; t < kTouchEntries; ++t) {
        const int e = kTouchStride * t;
        if (vo_kelp_KELP_Touch[e] != 0 && hit(vo_kelp_KELP_Touch[e + 1], vo_kelp_KELP_Touch[e + 2])) return true;
    }
    return false;
}

}  // namespace

bool vo_kelp_MouseIn(float x, float y, float w, float h) {
    return AnyTouch([=](float tx, float ty) { return x <= tx && tx <= x + w && y <= ty && ty <= y + h; });
}

bool vo_kelp_MouseIn_Centered(float cx, float cy, float w, float h) {
    return vo_kelp_MouseIn(cx - w / 2, cy - h / 2, w, h);
}

bool vo_kelp_MouseIn_Radius(float x, float y, float r) {
    return AnyTouch([=](float tx, float ty) { return r >= vo_kelp_Dist(x, y, tx, ty); });
}

float vo_kelp_Dist(float x1, float y1, float x2, float y2) {
    const float dx = x2 - x1;
    const float dy = y2 - y1;
    return std::sqrt(dx * dx + dy * dy);
}

void vo_kelp_MixControls(int on) { vo_kelp_KELP_MixControls = on; }
void vo_kelp_AllowMouseAnalogue(int on) { vo_kelp_KELP_AllowMouseControl = on; }
void vo_kelp_ShowQuitButton(int on) { vo_kelp_HasQuit = on; }
void vo_kelp_AllowName(int on) { vo_kelp_KELP_AllowName = on; }

void vo_kelp_SetOUYA(int on) {
    vo_kelp_isOuya = on;
    if (on == 1) {
        vo_kelp_HasQuit = 1;
        vo_kelp_KELP_AllowMouseControl = 0;
    }
}
