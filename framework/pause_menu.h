// The in-game overlay and the pause screen: the pause button in the corner and the menu
// button that pause a running game, and the pause screen itself (a turning ring, the
// word "Paused", a sliding column of quit / resume / options icons, and a toy inside
// the ring: a paddle that turns around it to keep a bouncing square in, with a rainbow
// trail of the rally). The game's update runs vo_kelp_InGame every update of a game.
#pragma once

// ---- pictures ---------------------------------------------------------------------
inline constexpr int kImgIconSheet = 90;          // 128 x 128 cells
inline constexpr int kImgRingSheet = 91;           // 256 x 256 cells
inline constexpr int kIconCell = 128;
inline constexpr int kIconPause = 0;
inline constexpr int kIconQuit = 1;
inline constexpr int kIconResume = 3;
inline constexpr int kIconSelection = 6;
inline constexpr int kIconGearMiddle = 12;    // the gear is three layers turning at their own speeds
inline constexpr int kIconGearOuter = 13;
inline constexpr int kIconGearHub = 14;

// ---- state: vo_kelp_KELP_MenuPos ----------------------------------------------------
inline constexpr int kMenuPauseButton = 40;   // 0 quit, 1 resume, 2 options
inline constexpr int kMenuPauseColumn = 41;   // x of the icon column, -64 hidden .. 64 shown
inline constexpr int kMenuPauseIdle = 42;     // frames without pointer or key use, up to 600
inline constexpr int kMenuPauseGear = 43;     // the gear's turn, degrees
inline constexpr int kPauseQuit = 0;
inline constexpr int kPauseResume = 1;
inline constexpr int kPauseOptions = 2;
inline constexpr int kColumnHidden = -64;
inline constexpr int kColumnShown = 64;
inline constexpr int kIdleMax = 600;

// ---- latches ----------------------------------------------------------------------
inline constexpr int kLatchMenuButton = 20;   // vo_kelp_kdis: the menu button pauses once per press
inline constexpr int kLatchPauseKeys = 1;     // vo_kelp_kdis: up, down, buttons 1 and 2
inline constexpr int kLatchPointer = 0;       // vo_kelp_mdis: cleared by the world update on release

inline constexpr float kCornerRadius = 48;    // a press this close to (0, 0) pauses

// ---- the toy: vo_kelp_paused --------------------------------------------------------
inline constexpr int kToyPaddle = 0;          // degrees, 0..360, clockwise from straight up
inline constexpr int kToyX = 1;               // 1, 2: the square's position
inline constexpr int kToyY = 2;
inline constexpr int kToyVX = 3;              // 3, 4: its velocity per frame
inline constexpr int kToyVY = 4;
inline constexpr int kToySpeed = 5;
inline constexpr int kToyCooldown = 6;        // frames until the paddle can hit again
inline constexpr int kToySpin = 7;            // degrees per frame, swirls the trail
inline constexpr int kToyRally = 8;
inline constexpr int kToyBest = 9;            // of this pause
inline constexpr int kToyTrailMax = 899;      // hit n (1..899) keeps three floats at 5n + 10
inline constexpr int kToyRingRadius = 196;

// The ring's centre: (W - 256, H / 2) of the virtual screen.
float vo_kelp__RingX();
float vo_kelp__RingY();
// Slot of hit n's trail entry: +0 its angle, +1 its swirl factor, +2 its hue offset.
inline constexpr int vo_kelp__TrailSlot(int n) { return 5 * n + 10; }

// One frame of the toy: paddle input, the square, the trail and the "rally:best"
// counter. Part of the pause screen.
void vo_kelp__PauseToy(int ms);

// One frame of a running game's overlay: the menu button, the pause screen while paused
// (then nothing else), otherwise the pause icon and the corner press. Always 0.
int vo_kelp_InGame();
// One frame of the pause screen. Always 0.
int vo_kelp_Pause_Menu();
