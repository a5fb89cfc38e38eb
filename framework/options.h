// The options screen: volumes, stick inversion, full screen, screenshot mode and the
// frame-rate display as a scrolling list of option rows over a drifting tiled backdrop.
// It is an overlay, run by the game every frame while vo_kelp_KELP_OptCred is 1; it
// closes itself (setting it to 0) and saves on "Back" or the back key.
#pragma once

inline constexpr int kOverlayOptionsScreen = 1;  // vo_kelp_KELP_OptCred while it is open
inline constexpr int kRowPitch = 116;            // the rows' vertical spacing
inline constexpr int kScrollTop = 128;           // the list's opening offset, and the highest it goes
inline constexpr int kScrollVelocityMax = 8;
inline constexpr int kDragThreshold = 3;         // a drag faster than this stops the selection's pull
inline constexpr int kBottomPull = 8;            // the list's end, above mid-screen, is pulled down this much

// One frame of the screen. Always 0.
int vo_kelp_Options();
