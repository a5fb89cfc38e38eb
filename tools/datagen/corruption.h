// The glitch look of the sheets: corrupted copies of the clean sprite sheet (variants
// 1..3, which the game flickers between) and the four glitch sheets of corrupted-screen
// tiles. Every pass draws from a fixed-seed generator, so the output never changes.
#pragma once

#include "tools/datagen/sheet.h"

namespace datagen {

// A corrupted copy of the clean sheet for variant 1, 2 or 3. Only the 32 × 32 picture
// area of each frame changes; the clear border of every frame stays clear, and each
// figure keeps its outline and most of its pixels so that it stays recognisable.
Sheet CorruptSpriteSheet(const Sheet& clean, int variant);

// Glitch sheet variant 0..3: 49 frames of 36 × 36, each a 32 × 32 tile of corrupted
// screen (streaks, macroblocks, split colour bars, garbled text, sprite shards ...)
// drawn on a 2-pixel grid so that it survives being drawn at half size.
Sheet MakeGlitchSheet(const Sheet& cleanSprites, int variant);

}  // namespace datagen
