// The hand-drawn bitmap glyphs of the game's lettering: characters 32..127 on a grid of
// up to 5 columns by 9 rows (rows 0..6 stand on the baseline, rows 7 and 8 are
// descenders). Both font sheets and every label inside a picture are drawn from it.
#pragma once

#include <string_view>

#include "tools/datagen/canvas.h"

namespace datagen {

inline constexpr int kGlyphRows = 9;
inline constexpr int kGlyphCapRows = 7;  // rows above the baseline

struct Glyph {
  int code;
  int columns;       // ink columns of the design (1 to 5)
  const char* rows;  // kGlyphRows tokens of `columns` characters, '#' ink, '.' empty
};

// The glyph of a character code 32..127, or null for any other code.
const Glyph* FindGlyph(int code);
// Whether design pixel (col, row) of the glyph is ink.
bool GlyphInk(const Glyph& g, int col, int row);
// Calls ink(col, row) for every ink pixel in the glyph's first `rows` rows, row by row and
// left to right (painters that draw random numbers per pixel rely on that order).
template <class Ink>
void ForEachInk(const Glyph& g, Ink&& ink, int rows = kGlyphRows) {
  for (int row = 0; row < rows; ++row)
    for (int col = 0; col < g.columns; ++col)
      if (GlyphInk(g, col, row)) ink(col, row);
}

// Draws text with the glyph table: every design pixel becomes a scale × scale block,
// glyphs are `columns` wide plus `gap` design pixels apart, spaces 3 columns wide.
// (x, y) is the top-left corner of the first glyph's row 0.
void DrawText(Canvas& c, int x, int y, std::string_view text, int scale, Rgba colour, int gap = 1);
int TextWidth(std::string_view text, int scale, int gap = 1);

}  // namespace datagen
