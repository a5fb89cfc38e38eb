// The background colour of app_probe, shared with the test that reads its window back.
#pragma once

inline constexpr int kProbeRed = 40;
inline constexpr int kProbeGreen = 60;
inline constexpr int kProbeBlue = 120;
