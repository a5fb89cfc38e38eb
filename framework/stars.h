// The star field: 251 records of 10 floats in vo_kelp_astar, scattered at random over
// the virtual screen and a margin. The framework only writes them; the game moves and
// draws its stars itself.
#pragma once

// Elements of one star record.
inline constexpr int kStarFrame = 0;  // 0..15
inline constexpr int kStarX = 1;
inline constexpr int kStarY = 2;
inline constexpr int kStarSpeed = 3;  // speed or scale factor 0.25..0.9
inline constexpr int kStarAngle = 5;  // 0..360
inline constexpr int kStarSpin = 6;   // -2..2
inline constexpr int kStarFloats = 10;
inline constexpr int kStarRecords = 251;
inline constexpr float kStarMargin = 128;  // stars start up to this far outside the screen

// Seeds the generator from the clock and scatters every star record.
void vo_kelp_ResetStars();
