// The framework's part of every update: statistics, the function keys, the background
// easing, pointer and controls, and the volume settings. Drawing is queued elsewhere.
#pragma once

// Function keys (input-device key codes) the world update answers.
inline constexpr int kKeyFrameRate = 112;   // F1: frame-rate display on/off
inline constexpr int kKeyScreenshot = 113;  // F2: screenshot mode on/off
inline constexpr int kKeyQuit = 115;        // F4: ends the program (exit code 0)
inline constexpr int kKeyFullscreen = 122;  // F11: full screen on/off

inline constexpr int kMenuPosOutsidePlay = 40;  // vo_kelp_KELP_MenuPos slot set to 1 outside play
inline constexpr int kModePlaying = 10;         // vo_kelp_KELP_GameMode while a game runs
inline constexpr float kBackgroundEase = 16;    // the background moves 1/16 of the way per update
inline constexpr int kStatsPeriodMs = 1000;

void vo_kelp_UpdateWorld();
