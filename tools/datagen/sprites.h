// The game's sprite sheet: 49 frames of 36 × 36 pixels (7 × 7 grid, 252 × 252 picture)
// with the 32 × 32 picture of each frame centred, leaving a 2-pixel clear border so that
// no frame bleeds into its neighbour. Microgames draw frames on a 32-pixel grid.
//
// Frame table (frame -> picture; frames not listed are clear):
//   0  hero, arms down (walker; flyer wings down)
//   1  hero, arms up (player of most microgames; flyer wings up)
//   4  round bomb with a lit fuse (falling thing, dropped bomb)
//   5  toadstool with a full-width cap (mushroom; three in a row form the paddle)
//   6  cut gem (gem, caught bomb, found gem)
//   7  spiked steel block (hazards, hurdles, spikes, walls, ceiling, barriers, burst)
//   8  ship pointing up (dodger, shooter, thrust craft)
//   10 horned ghost (hazard of the gem field, the bomber)
//  11 house (home)
//  12 shiny ball (bouncing ball, centipede segment)
//  13 laser bolt (shot)
//  14 plane facing right (bomber plane)
//  15 tower-block storey, tiles vertically (building)
//  16 invader
//  17 toadstool, bitten (mushroom hit once)
//  18 toadstool, stump (mushroom hit twice)
//  19 raised floor tile (path cell, start pad)
//  20 striped landing tile (goal pad)
//  21 arrow up, 22 arrow right, 23 arrow down, 24 arrow left (on a sunken tile)
//  25 covered tile with a question mark
//  26 floor tile with a star (goal of the path)
#pragma once

#include "tools/datagen/sheet.h"

namespace datagen {

inline constexpr int kSpriteCell = 36;
inline constexpr int kSpriteArt = 32;
inline constexpr int kSpriteFrames = 49;
inline constexpr int kSpriteColumns = 7;

// Variant 0 of the sprite sheet, the clean one.
Sheet MakeSpriteSheet();

}  // namespace datagen
