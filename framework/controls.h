// Unified controls: the keyboard and four pads folded into one table of control blocks
// (vo_kelp_KELP_Control), the pointer and touch table (vo_kelp_KELP_Touch), and the
// queries the game asks them through. Raw input comes from the input device; this file
// neither reads window events nor draws.
#pragma once

// ---- control numbers: elements of one block, the first argument of vo_kelp_PlayKey ----
inline constexpr int kCtlUp = 0;
inline constexpr int kCtlLeft = 3;
inline constexpr int kCtlRight = 5;
inline constexpr int kCtlDown = 8;
inline constexpr int kCtlButton1 = 10;  // 10..15: action buttons 1..6
inline constexpr int kCtlButtons = 6;
inline constexpr int kCtlMenu = 20;
inline constexpr int kCtlMenuAlias = 99;  // another name for kCtlMenu
inline constexpr int kCtlStickX = 21;     // 21, 22: smoothed analogue stick, y grows down
inline constexpr int kCtlStickY = 22;
inline constexpr int kCtlStick2X = 31;    // 31, 32: right stick, 0 inside its dead zone
inline constexpr int kCtlStick2Y = 32;
inline constexpr int kCtlBlockSize = 100;
inline constexpr int kCtlBlocks = 5;      // block 0 the keyboard, blocks 1..4 pads 0..3
inline constexpr int kCtlPads = 4;
inline constexpr int kCtlDisabledLast = 32;  // a disabled pad's elements 0..32 read 0

// ---- player numbers of vo_kelp_PlayKey and vo_kelp_ControlX ------------------------
inline constexpr int kPlayerMain = -1;      // keyboard, or keyboard + pad 0 when mixing
inline constexpr int kPlayerAll = -2;       // the sum over all five blocks
inline constexpr int kPlayerKeyboard = -3;  // the keyboard block only

// ---- stick shaping ------------------------------------------------------------------
inline constexpr float kStickDeadZone = 0.3f;  // first stick: both below it reads (0, 0)
inline constexpr float kStickPush = 0.4f;      // a held direction moves the stick this far per update
inline constexpr float kStickRelease = 0.25f;  // and it falls back this far per update

// ---- pointer ------------------------------------------------------------------------
inline constexpr int kTouchEntries = 10;     // entry t at 10t: down flag, x, y
inline constexpr int kTouchStride = 10;
inline constexpr int kTouchPrimary = 100;    // 100, 101, 102: the primary pointer
inline constexpr int kPointerNone = -100;    // mwx/mwy/mPadcx/mPadcy while no drag
inline constexpr int kPointerValidMin = -99;  // a position or centre at least this is real
inline constexpr float kPointerStickRange = 64;  // pointer units for a full stick
inline constexpr int kPointerCentreCreep = 8;  // centre follows a pointer beyond full range

// Control methods stored in vo_kelp_KeyPadMouse.
inline constexpr int kMethodKeyboard = 0;
inline constexpr int kMethodPad = 1;
inline constexpr int kMethodPointer = 2;

// Latch slots: vo_kelp_kdis and vo_kelp_mdis hold 50 each.
inline constexpr int kLatchSlots = 50;

// ---- the pure part, testable without an input device --------------------------------
namespace kelp {

// What one control block reads in one update, before shaping.
struct ControlSource {
    bool up = false, down = false, left = false, right = false;
    bool button[kCtlButtons] = {};
    bool menu = false;
    float stickX = 0, stickY = 0;    // first stick, y already inverted if the player asked
    float stick2X = 0, stick2Y = 0;  // second stick
    bool disabled = false;           // the pad is switched off: the block reads 0
};

// Rebuilds one block (100 floats) from its source. Elements 21 and 22 carry the
// smoothed stick over from the previous update; every other control is rebuilt.
void BuildControlBlock(float* block, const ControlSource& src);

// Adds the keyboard block into pad 0's block (every element), then clamps its stick.
void MixControlBlocks(float* keyboard, float* pad0);

// One axis of the pointer stick: value = (pos - centre) / 64, held to -1..1, with the
// centre dragged 8 units after a pointer that has gone past full range.
float PointerStickAxis(int pos, int& centre);

}  // namespace kelp

// ---- the framework interface ----------------------------------------------------------
// Reads the mouse and touches into vo_kelp_KELP_Touch and the pointer globals, and
// drives the pointer stick. Run by the world update just before vo_kelp_DoControls.
void vo_kelp_DoPointer();
// Rebuilds vo_kelp_KELP_Control from the keyboard and the four pads.
void vo_kelp_DoControls();

// The value of a control for a player: -1 the main block, 0..3 a pad, -2 all blocks
// summed, -3 the keyboard only; other players read 0. Control 99 means 20.
float vo_kelp_PlayKey(int control, int player);
// The x value of stick 0 (element 21) or stick 1 (element 31) for players -1..3; while
// the pointer is down, players -1 and 0 get the pointer stick instead.
float vo_kelp_ControlX(int player, int stick);

void vo_kelp_GuessControlMethod();  // sets vo_kelp_KeyPadMouse
void vo_kelp_LockKeys();            // every key and pointer latch set

// Whether any down touch lies in the box (edges included), the centred box, or the circle.
bool vo_kelp_MouseIn(float x, float y, float w, float h);
bool vo_kelp_MouseIn_Centered(float cx, float cy, float w, float h);
bool vo_kelp_MouseIn_Radius(float x, float y, float r);
float vo_kelp_Dist(float x1, float y1, float x2, float y2);

// Whether an input code counts as held in this update: down now, or pressed since the
// previous update even if already released (a tap shorter than one update).
bool vo_kelp__Held(int code);

// Switches; each stores its argument.
void vo_kelp_MixControls(int on);
void vo_kelp_AllowMouseAnalogue(int on);
void vo_kelp_ShowQuitButton(int on);
void vo_kelp_AllowName(int on);
// Console mode; switching it on also offers "Quit" and turns the pointer stick off.
void vo_kelp_SetOUYA(int on);
