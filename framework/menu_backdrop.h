// The backdrop the framework's full-screen menus share (options, name entry, credits):
// the background colour turning slowly round the colour wheel under a faint layer of
// tiles drifting diagonally. It draws nothing of the screens themselves.
#pragma once

inline constexpr int kImgOptionsSheet = 81;   // "options": row icons and the backdrop tile
inline constexpr int kBackdropTileFrame = 48;
inline constexpr int kBackdropTilePitch = 64;

// Sets the background target from the colour wheel at angle ms / 64 and queues 16 x 15
// tiles of the options sheet's frame 48 at alpha 0.2, moved one pixel right and up every
// 64 ms and wrapping every tile pitch; then resets the draw style.
void vo_kelp__MenuBackdrop(int ms);
