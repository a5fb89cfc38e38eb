// The two fonts: the built-in strip with its cut-away border columns, and the text
// font laid out against the framework's advance table (glyphs are drawn centred on the
// pen, which then moves by the character's advance), with its button icons.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <vector>

#include "tests/tools/data_files.h"

namespace datatest {
namespace {

// The framework's advance widths in font units.
int Advance(int ch) {
  switch (ch) {
    case ' ': return 24;
    case '!': case '\'': case ',': case '.': case ':': case ';': case '`': case 'l': case '|': return 9;
    case 'i': return 11;
    case '(': case ')': case '[': case ']': return 15;
    case '"': return 17;
    case 'j': case '{': case '}': return 18;
    case '*': return 23;
    default: return 22;
  }
}
constexpr int kIconAdvance = 56;

TEST(DataFonts, BuiltinFontIsOneRowOf96GlyphsWithClearBorderColumns) {
  const Picture p = LoadPicture(kData + "vela_font.png");
  ASSERT_TRUE(p.ok());
  ASSERT_EQ(p.width % 96, 0);
  const int fw = p.width / 96;
  ASSERT_GE(fw, 6);
  for (int n = 0; n < 96; ++n) {
    const Rect cell{n * fw, 0, fw, p.height};
    EXPECT_EQ(Visible(p, {cell.x, 0, 1, p.height}, 1) + Visible(p, {cell.x + fw - 1, 0, 1, p.height}, 1), 0)
        << "glyph " << n + 32 << " uses a border column";
    if (n >= 1 && n <= 94) {
      EXPECT_GT(Visible(p, cell, 128), 0) << "glyph " << n + 32 << " is empty";
    }
  }
  EXPECT_EQ(Visible(p, {0, 0, fw, p.height}, 1), 0) << "space must be blank";
}

// Horizontal extent of the bright fill of a font frame, relative to the cell centre (the
// pen), and its vertical centre. The dark outline may overlap a neighbour's outline.
struct Ink {
  int left = INT_MAX, right = INT_MIN, top = INT_MAX, bottom = INT_MIN;
  bool any() const { return right >= left; }
};

Ink FillOf(const Picture& p, const Rect& r, bool anyPixel) {
  Ink ink;
  for (int y = r.y; y < r.y + r.h; ++y)
    for (int x = r.x; x < r.x + r.w; ++x) {
      int rgb[3];
      p.Rgb(x, y, rgb);
      const bool on = anyPixel ? p.Alpha(x, y) > 0 : p.Alpha(x, y) >= 128 && rgb[0] + rgb[1] + rgb[2] >= 384;
      if (!on) continue;
      ink.left = std::min(ink.left, x - r.x - r.w / 2);
      ink.right = std::max(ink.right, x - r.x - r.w / 2);
      ink.top = std::min(ink.top, y - r.y - r.h / 2);
      ink.bottom = std::max(ink.bottom, y - r.y - r.h / 2);
    }
  return ink;
}

class TextFont : public ::testing::Test {
 protected:
  void SetUp() override {
    font = LoadPicture(kData + "common/bandwidth.png");
    ASSERT_TRUE(font.ok());
    frames = FrameGrid(font, 64, 64, 128);
    ASSERT_EQ(frames.size(), 128u);
  }
  Picture font;
  std::vector<Rect> frames;
};

TEST_F(TextFont, EveryCharacterHasAGlyphAndNothingTouchesTheCellEdge) {
  EXPECT_EQ(Visible(font, frames[0], 1), 0) << "frame 0 is the space, drawn by the name entry";
  for (int n = 1; n <= 94; ++n) EXPECT_TRUE(FillOf(font, frames[n], false).any()) << "character " << n + 32;
  for (int n = 0; n < 128; ++n) EXPECT_EQ(OnBorder(font, frames[n], 1), 0) << "frame " << n;
}

// Every pair of characters set side by side keeps a gap between their fills, and no
// gap is so wide that words fall apart.
TEST_F(TextFont, AdvanceTableSpacesEveryPairOfGlyphs) {
  std::vector<Ink> ink(128);
  for (int n = 1; n <= 94; ++n) ink[n] = FillOf(font, frames[n], false);
  for (int a = 33; a <= 126; ++a)
    for (int b = 33; b <= 126; ++b) {
      const int gap = Advance(a) + ink[b - 32].left - ink[a - 32].right - 1;
      ASSERT_GE(gap, 1) << "'" << char(a) << "' runs into '" << char(b) << "'";
    }
  for (const char* word : {"Game", "Over", "Catch", "Keep", "Up", "Start", "Quit"})
    for (const char* c = word; c[1]; ++c) {
      const int gap = Advance(c[0]) + ink[c[1] - 32].left - ink[c[0] - 32].right - 1;
      EXPECT_LE(gap, 8) << "gap after '" << c[0] << "' in " << word;
    }
}

// Text is centred on its line by the glyph centres, so capitals sit centred in the cell.
TEST_F(TextFont, CapitalsAreCentredVertically) {
  for (char ch : {'A', 'H', 'M', 'Z'}) {
    const Ink i = FillOf(font, frames[ch - 32], false);
    EXPECT_LE(std::abs(i.top + i.bottom), 3) << ch;
    EXPECT_GE(i.bottom - i.top, 20) << ch << " too small for the 44-unit line";
  }
}

const std::vector<int> kPadIcons = {96, 97, 98, 99, 100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110};

// Icons take the advance of 56: they must fit between any glyph before and after them.
TEST_F(TextFont, IconsFitTheirSlotInTheLine) {
  int widestRight = INT_MIN, leftmostLeft = INT_MAX;
  for (int ch = 33; ch <= 126; ++ch) {
    const Ink i = FillOf(font, frames[ch - 32], true);
    widestRight = std::max(widestRight, i.right - Advance(ch));
    leftmostLeft = std::min(leftmostLeft, i.left);
  }
  for (int pad : kPadIcons)
    for (int frame : {pad, pad + 16}) {
      const Ink i = FillOf(font, frames[frame], true);
      ASSERT_TRUE(i.any()) << "icon frame " << frame << " is empty";
      EXPECT_GT(i.left, widestRight) << "icon " << frame << " collides with the glyph before it";
      EXPECT_LT(i.right, kIconAdvance + leftmostLeft) << "icon " << frame << " collides with the glyph after it";
    }
}

// At half size (every other pixel, as nearest sampling draws it) each icon keeps enough
// pixels to read, and icons for different controls stay distinguishable; the blink
// frames differ from the frames they alternate with.
TEST_F(TextFont, IconsStayDistinctAtHalfSize) {
  auto half = [&](int frame) {
    std::vector<int> v;
    for (int y = 0; y < 64; y += 2)
      for (int x = 0; x < 64; x += 2) {
        int rgb[3];
        font.Rgb(frames[frame].x + x, frames[frame].y + y, rgb);
        v.push_back(font.Alpha(frames[frame].x + x, frames[frame].y + y) >= 128 ? (rgb[0] + rgb[1] + rgb[2]) / 3 : -1);
      }
    return v;
  };
  auto differing = [](const std::vector<int>& a, const std::vector<int>& b) {
    int d = 0;
    for (size_t i = 0; i < a.size(); ++i) d += (a[i] < 0) != (b[i] < 0) || std::abs(a[i] - b[i]) > 40;
    return d;
  };
  std::vector<int> icons = kPadIcons;
  for (int pad : kPadIcons) icons.push_back(pad + 16);
  for (int f : icons) {
    const std::vector<int> h = half(f);
    EXPECT_GE(std::count_if(h.begin(), h.end(), [](int v) { return v >= 0; }), 120) << "icon " << f;
  }
  for (size_t a = 0; a < icons.size(); ++a)
    for (size_t b = a + 1; b < icons.size(); ++b)
      EXPECT_GE(differing(half(icons[a]), half(icons[b])), 12) << "icons " << icons[a] << " and " << icons[b];
  for (const auto& [blink, base] : std::vector<std::pair<int, int>>{{104, 105}, {104, 106}, {104, 107}, {104, 108},
                                                                    {109, 96}, {109, 97}, {109, 98}, {109, 99},
                                                                    {110, 100}, {110, 101}})
    EXPECT_GE(differing(half(blink), half(base)), 12) << blink << " vs " << base;
}

}  // namespace
}  // namespace datatest
