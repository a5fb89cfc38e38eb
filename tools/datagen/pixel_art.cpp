// ASCII-art decoding and the palette lookup.
#include "tools/datagen/pixel_art.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tools/datagen/palette.h"

namespace datagen {

// Turns newline-separated rows of palette letters into a canvas, each letter becoming a block of
// scale × scale pixels. Rows are split and checked first, then every letter goes through the
// palette lookup. Bad art ends the process through Fail, so callers have no error value to check.
void Fail(std::string_view what) {
  std::fprintf(stderr, "skarnel-datagen: %.*s\n", static_cast<int>(what.size()), what.data());
  std::exit(1);
}

Rgba PaletteColour(char key) {
  for (const PaletteEntry& e : kPalette)
    if (e.key == key) return e.colour;
  Fail(std::string("unknown palette letter '") + key + "'");
}

Canvas DecodeArt(std::string_view art, int scale) {
  std::vector<std::string_view> rows;
  size_t start = 0;
  // The <= admits an empty last piece: "ab\n" gives "ab" and "". The last row sets end to
  // art.size(), so start passes it and the loop stops.
  while (start <= art.size()) {
    size_t end = art.find('\n', start);
    if (end == std::string_view::npos) end = art.size();
    rows.push_back(art.substr(start, end - start));
    start = end + 1;
  }
  while (!rows.empty() && rows.front().empty()) rows.erase(rows.begin());
  while (!rows.empty() && rows.back().empty()) rows.pop_back();
  if (rows.empty()) Fail("empty art table");
  const size_t w = rows[0].size();
  for (std::string_view r : rows)
    if (r.size() != w) Fail("art rows of unequal length near: " + std::string(r));
  Canvas out(static_cast<int>(w) * scale, static_cast<int>(rows.size()) * scale);
  for (size_t y = 0; y < rows.size(); ++y)
    for (size_t x = 0; x < w; ++x) {
      const Rgba c = PaletteColour(rows[y][x]);
      if (c.a) out.FillRect(static_cast<int>(x) * scale, static_cast<int>(y) * scale, scale, scale, c);
    }
  return out;
}

}  // namespace datagen
