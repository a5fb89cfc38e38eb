// Text layout checked on the queued glyph records: pen positions under each alignment,
// size, line breaks, icons, culling and the fixed-width font; the icon frames against
// the control method and the host's clock; right-aligned number text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/math.h"
#include "tests/framework/framework_fixture.h"

namespace {

// Differs from the fixed-width slot, so glyphs in this font advance by their own widths.
constexpr int kFont = 99;

struct Glyph {
  int frame;
  float x, y;
};

// One call of vo_kelp_Text and what it should leave behind. The result is the pen's x after the
// last character, so it can differ from the last glyph's x by that glyph's advance.
struct LayoutCase {
  const char* name;
  std::u16string text;
  float x, y, alignX, alignY, size;
  int font;
  std::vector<Glyph> glyphs;  // in queue order
  int result;
};

class TextLayoutTest : public KelpHeadlessTest {
 protected:
  void SetUp() override {
    KelpHeadlessTest::SetUp();
    // Setting the frame counts is enough to make both slots usable as fonts: the tests read queued
    // records and need no picture.
    vo_kelp_KELP_ImgD[kFont] = kFontFrames;
    vo_kelp_KELP_ImgD[kFixedWidthFont] = kFontFrames;
  }
  // Reads the queue directly, before any replay. A record that is not an image is reported as a
  // failure, but the loop goes on.
  std::vector<Glyph> Queued() const {
    std::vector<Glyph> out;
    for (int i = 0; i < vo_kelp_Sprtup; ++i) {
      const float* r = Record(i);
      EXPECT_EQ(r[kRecCommand], kCmdImage);
      out.push_back({static_cast<int>(r[kRecFrame]), r[kRecX], r[kRecY]});
    }
    return out;
  }
};

constexpr char16_t kEsc = kTextEscape;

// For "AB" at x 100 the space moves the pen to 124, A to 146 and B to 168. Centring shifts this
// left by half of 24 + 22, so A lands at 101. Right alignment shifts by the full 68, so A lands at
// 56 and the pen ends at 100.
TEST_F(TextLayoutTest, PenPositionsOfTheQueuedGlyphs) {
  // 'A' is frame 33, 'B' 34; the text starts with an implicit space (advance 24) that
  // is measured but never drawn, and the last character is measured only for right
  // alignment.
  const LayoutCase cases[] = {
      {"left, centred vertically", u"AB", 100, 200, 0, 1, 1, kFont, {{33, 124, 200}, {34, 146, 200}}, 168},
      {"centred: space and A measured (46)", u"AB", 100, 200, 1, 1, 1, kFont, {{33, 101, 200}, {34, 123, 200}}, 145},
      {"right end: the whole text measured, the pen ends at the point", u"AB", 100, 200, 2, 1, 1, kFont,
       {{33, 56, 200}, {34, 78, 200}}, 100},
      {"glyph centres below y", u"AB", 100, 200, 0, 0, 1, kFont, {{33, 124, 222}, {34, 146, 222}}, 168},
      {"glyph centres above y", u"AB", 100, 200, 0, 2, 1, kFont, {{33, 124, 178}, {34, 146, 178}}, 168},
      {"double size", u"AB", 100, 200, 0, 1, 2, kFont, {{33, 148, 200}, {34, 192, 200}}, 236},
      {"line break: 38 right of the line start, 38 lower",
       u"Hi\\nthere",
       100, 200, 0, 1, 1, kFont,
       {{40, 124, 200}, {73, 146, 200}, {84, 138, 238}, {72, 160, 238}, {69, 182, 238}, {82, 204, 238}, {69, 226, 238}},
       248},
      {"keyboard icon: frame 105 + 16, advance 56",
       std::u16string{kEsc, u'W', u'B'},
       100, 200, 0, 1, 1, kFont, {{121, 124, 200}, {34, 180, 200}}, 202},
      {"off the left edge: A culled, B kept, pen still advances", u"AB", -164, 200, 0, 1, 1, kFont,
       {{34, -118, 200}}, -96},
      {"below the screen: nothing queued", u"AB", 100, 800, 0, 1, 1, kFont, {}, 168},
      {"fixed-width font slot 65", u"AB", 100, 200, 0, 1, 1, kFixedWidthFont,
       {{33, 160, 200}, {34, 220, 200}}, 280},
      {"character 0 skipped without advancing", std::u16string{u'A', 0, u'B'}, 100, 200, 0, 1, 1, kFont,
       {{33, 124, 200}, {34, 146, 200}}, 168},
      {"outside the table: not drawn, advances 28", u"A\u00c8B", 100, 200, 0, 1, 1, kFont,
       {{33, 124, 200}, {34, 174, 200}}, 196},
      {"no font: nothing", u"AB", 100, 200, 0, 1, 1, 0, {}, 0},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.name);
    vo_kelp_Sprtup = 0;
    // The style is reset before the size is set, so the case's own size is the one in force.
    // Clearing the queue count first makes the queue hold this case's glyphs alone.
    vo_kelp_ResetDraw();
    vo_kelp_SetSize(c.size, c.size);
    vo_kelp_KELP_Font = c.font;
    // The length is passed explicitly because one case contains character 0, which would end a
    // string read up to its terminator.
    const String text(c.text.data(), static_cast<int>(c.text.size()));
    EXPECT_EQ(vo_kelp_Text(c.x, c.y, text, c.alignX, c.alignY, 0, 0), c.result);
    const std::vector<Glyph> got = Queued();
    // Must be fatal: the loop below indexes both lists by the same counter.
    ASSERT_EQ(got.size(), c.glyphs.size());
    for (size_t i = 0; i < got.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(got[i].frame, c.glyphs[i].frame);
      EXPECT_NEAR(got[i].x, c.glyphs[i].x, 1e-3);
      EXPECT_NEAR(got[i].y, c.glyphs[i].y, 1e-3);
    }
  }
}

// The last two arguments are a phase of 30 and a height of 10. The sine's argument is half the
// pen's x plus the phase: 92 for A at 124 and 103 for B at 146. The returned pen is still 168, as
// for unwaved text.
TEST_F(TextLayoutTest, WaveMovesGlyphsWithoutMovingThePen) {
  vo_kelp_KELP_Font = kFont;
  EXPECT_EQ(vo_kelp_Text(100, 200, String("AB"), 0, 1, 30, 10), 168);
  ASSERT_EQ(vo_kelp_Sprtup, 2);
  EXPECT_NEAR(Record(0)[kRecY], 200 + 10 * vo_math_Sin(124 * 0.5f + 30), 1e-3);
  EXPECT_NEAR(Record(1)[kRecY], 200 + 10 * vo_math_Sin(146 * 0.5f + 30), 1e-3);
}

TEST_F(TextLayoutTest, RotatedTextRunsAlongItsAngle) {
  // At 90 degrees the pen climbs the screen by (offset + 21) per glyph: the space 17, A 15.
  vo_kelp_KELP_Font = kFont;
  vo_kelp_SetRot(90);
  // The returned value is the pen's x, which stays at 100 because all movement is vertical. The y
  // falls from 200 to 183 after the space and to 168 after A.
  EXPECT_EQ(vo_kelp_Text(100, 200, String("AB"), 0, 1, 0, 0), 100);
  ASSERT_EQ(vo_kelp_Sprtup, 2);
  EXPECT_NEAR(Record(0)[kRecX], 100, 1e-3);
  EXPECT_NEAR(Record(0)[kRecY], 183, 1e-3);
  EXPECT_NEAR(Record(1)[kRecY], 168, 1e-3);
  EXPECT_EQ(Record(0)[kStyleRot], 90);  // glyphs carry the rotation to the replay
}

// The keyboard frame is the plain one plus 16: W is 105 + 16 = 121, and Z is 90 + 16 = 106. On a
// pad the clock chooses between two frames, so W is 104 at 0.1 seconds and 105 at 0.3.
TEST_F(TextLayoutTest, IconFramesFollowTheControlMethodAndBlinkOnAPad) {
  struct Case {
    int method;  // vo_kelp_KeyPadMouse: 0 keyboard, 1 pad, 2 pointer
    double time;
    char code;
    int frame;
  };
  const Case cases[] = {
      {0, 0.1, 'W', 121}, {1, 0.1, 'W', 104}, {1, 0.3, 'W', 105}, {2, 0.1, 'W', 105},
      {1, 0.1, 'J', 109}, {1, 0.25, 'J', 96},  {0, 0.1, 'O', 117}, {1, 0.1, 'U', 110},
      {1, 0.1, 'E', 103}, {0, 0.1, 'Q', 118},  {0, 0.1, 'Z', 106}, {1, 0.1, 'Z', 90},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.method << " " << c.time << " " << c.code);
    vo_kelp_KeyPadMouse = c.method;
    // The control method and the clock are read from shared state, so both must be set before the
    // call, which receives only the code.
    host.SetTime(c.time);
    EXPECT_EQ(vo_kelp__IconFrame(c.code), c.frame);
  }
}

// Each result equals 24 copies of the pad followed by the text, cut to the last width characters.
// "42" at width 5 keeps "00042", "123456" at width 3 loses its front, and width 0 leaves nothing.
TEST(RightAlignedText, PadsOnTheLeftAndKeepsTheLastCharacters) {
  struct Case {
    const char* text;
    int width;
    const char* pad;
    const char* result;
  };
  const Case cases[] = {
      {"42", 5, "0", "00042"},
      {"123456", 3, "0", "456"},
      {"7", 1, " ", "7"},
      {"ab", 0, ".", ""},
      {"x", 30, "-", "------------------------x"},  // 24 copies and the text: 25 in all
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(vo_kelp_rstr(String(c.text), c.width, String(c.pad)).ToUtf8(), c.result);
  }
}

}  // namespace
