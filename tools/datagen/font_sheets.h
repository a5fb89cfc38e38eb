// The two fonts the game loads, drawn from the glyph table of glyphs.h:
//   vela_font.png   the drawing context's built-in font: one row of 96 frames of
//                   10 × 16 for characters 32..127, each with a clear column on the
//                   left and the right (cut away by the loader's border flag)
//   bandwidth.png   the framework's text font: 128 frames of 64 × 64 (16 × 8 grid),
//                   frame n = character n + 32 for n = 1..95, frames 96..126 the
//                   control-button icons (control_icons.h)
#pragma once

#include "tools/datagen/sheet.h"

namespace datagen {

inline constexpr int kBuiltinFrameWidth = 10;
inline constexpr int kBuiltinFrameHeight = 16;

// Text-font layout: every glyph starts kTextGlyphLeft pixels into its cell, one design
// pixel is kTextPixel × kTextPixel, and the cap line sits at kTextGlyphTop. The glyph is
// drawn centred on the pen position and the pen then moves by the character's advance,
// so a common left edge (rather than a per-glyph centre) is what keeps the gaps even:
// a glyph of c columns is 4c pixels wide and leaves advance − 4c pixels to the next.
inline constexpr int kTextCell = 64;
inline constexpr int kTextPixel = 4;
inline constexpr int kTextGlyphLeft = 22;
inline constexpr int kTextGlyphTop = 18;

Canvas MakeBuiltinFont();
Sheet MakeTextFont();

}  // namespace datagen
