// Style calls, shapes and the queue seen through the records they leave: clamping and
// sentinels, alignment, the style copied into each record, the queue limit, the shear
// that a reset ends, the copy threshold of vo_kelp_Buffer, the frame-rate line and the
// settings helpers.
#include <gtest/gtest.h>

#include <string>

#include "tests/framework/framework_fixture.h"

namespace {

using DrawTest = KelpHeadlessTest;

// The reference s is bound once, and each check reads through it what the latest call left.
// kKeepAlpha leaves the 0.4 set just before, while an ordinary alpha of 7 is cut to 1.
TEST_F(DrawTest, StyleCallsClampAndHonourTheirSentinels) {
  const Array<float>& s = vo_kelp_KELP_DrawStyle;
  vo_kelp_Alpha(0.4f);
  vo_kelp_SetCol(300, -5, 128, kKeepAlpha);
  EXPECT_EQ(s[kStyleRed], 255);
  EXPECT_EQ(s[kStyleGreen], 0);
  EXPECT_EQ(s[kStyleBlue], 128);
  EXPECT_FLOAT_EQ(s[kStyleAlpha], 0.4f);
  vo_kelp_SetCol(1, 2, 3, 7);
  EXPECT_EQ(s[kStyleAlpha], 1);
  vo_kelp_Alpha(-2);
  EXPECT_EQ(s[kStyleAlpha], 0);

  // kSameAsX is a sentinel, not a size: y takes the x value of the same call, so both read 2. An
  // explicit y is stored as given.
  vo_kelp_SetSize(2, kSameAsX);
  EXPECT_EQ(s[kStyleSizeX], 2);
  EXPECT_EQ(s[kStyleSizeY], 2);
  vo_kelp_SetSize(2, 3);
  EXPECT_EQ(s[kStyleSizeY], 3);

  struct InkCase {
    int colour;
    float brightness, r, g, b;
  };
  // Brightness multiplies the channels before the clamp: for red at brightness 2, the 51 of green
  // and blue is 25.5 doubled, while red itself stops at 255. Colours 0 and 10 lie on either side
  // of the palette and give the same grey, 0.3 * 255 = 76.5.
  const InkCase inks[] = {
      {3, 1, 255, 255, 25.5f},    // yellow
      {1, 2, 255, 51, 51},        // red, brightened and clamped
      {0, 1, 76.5f, 76.5f, 76.5f},  // not a palette colour: grey
      {10, 1, 76.5f, 76.5f, 76.5f},
  };
  for (const InkCase& c : inks) {
    SCOPED_TRACE(c.colour);
    vo_kelp_Ink(c.colour, c.brightness);
    EXPECT_NEAR(s[kStyleRed], c.r, 1e-3);
    EXPECT_NEAR(s[kStyleGreen], c.g, 1e-3);
    EXPECT_NEAR(s[kStyleBlue], c.b, 1e-3);
  }

  // The colour wheel: angle 0 is red with green and blue 120 degrees away.
  vo_kelp_InkRot(0, 1, 1);
  // Green and blue are equal because the cosines of 120 and 240 degrees are both -0.5. The
  // expected 63.75 is a quarter of 255, which fits 0.5 + 0.5 * cos(120).
  EXPECT_NEAR(s[kStyleRed], 255, 1e-3);
  EXPECT_NEAR(s[kStyleGreen], 63.75f, 1e-2);
  EXPECT_NEAR(s[kStyleBlue], 63.75f, 1e-2);
  vo_kelp_BGRot(0, 1, 2);  // brighter: everything clamps to white, background opaque
  EXPECT_EQ(s[kStyleBgTargetRed], 255);
  EXPECT_EQ(s[kStyleBgTargetBlue], 255);
  EXPECT_EQ(s[kStyleBgAlpha], 1);
  vo_kelp_SetCLSCol(-4, 300, 9, 3);
  EXPECT_EQ(s[kStyleBgTargetRed], 0);
  EXPECT_EQ(s[kStyleBgTargetGreen], 255);
  EXPECT_EQ(s[kStyleBgTargetBlue], 9);
  EXPECT_EQ(s[kStyleBgAlpha], 1);
}

TEST_F(DrawTest, ShapesQueueOneRecordWithTheStyle) {
  vo_kelp_SetCol(10, 20, 30, 0.5f);
  vo_kelp_SetSize(2, 3);
  vo_kelp_SetRot(45);
  // The last two arguments pick the anchor on each axis. For a 20 by 10 rectangle at 100,100,
  // anchor 1 centres it (100 - 10 = 90, 100 - 5 = 95), none keeps 100,100, and 2 puts the far
  // corner there (80, 90).
  vo_kelp_Rect(100, 100, 20, 10, 1, 1);
  vo_kelp_Rect(100, 100, 20, 10);
  vo_kelp_Rect(100, 100, 20, 10, 2, 2);
  vo_kelp_Triangle(1, 2, 3, 4, 5, 6);
  vo_kelp_Line(7, 8, 9, 10);
  ASSERT_EQ(vo_kelp_Sprtup, 5);

  // The same four record elements mean different things per command. The one named kRecFrame holds
  // a rectangle's width, a triangle's or line's second x, or an image's frame.
  struct Expect {
    int command;
    float a, b, c, d;
  };
  const Expect expect[] = {
      {kCmdRect, 90, 95, 20, 10}, {kCmdRect, 100, 100, 20, 10}, {kCmdRect, 80, 90, 20, 10},
      {kCmdTriangle, 1, 2, 3, 4}, {kCmdLine, 7, 8, 9, 10},
  };
  // The copied style starts with alpha, then red, green and blue, so the 0.5f given last to
  // vo_kelp_SetCol comes first here.
  const float style[kStyleCopied] = {0.5f, 10, 20, 30, 2, 3, 45, 0, 0};
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    const float* r = Record(i);
    for (int k = 0; k < kStyleCopied; ++k) EXPECT_EQ(r[k], style[k]) << "style element " << k;
    EXPECT_EQ(r[kRecCommand], expect[i].command);
    EXPECT_EQ(r[kRecX], expect[i].a);
    EXPECT_EQ(r[kRecY], expect[i].b);
    EXPECT_EQ(r[kRecFrame], expect[i].c);
    EXPECT_EQ(r[kRecH], expect[i].d);
  }
  EXPECT_EQ(Record(3)[kRecX3], 5);
  EXPECT_EQ(Record(3)[kRecY3], 6);
}

TEST_F(DrawTest, ImagesTakeTheFrameModuloTheSlotsCountAndOnlyDrawableSlots) {
  // With 4 frames in slot 5, frame 9 wraps to 9 % 4 = 1. Slots 0 and 100 queue nothing, which
  // leaves two records from four calls.
  vo_kelp_KELP_ImgD[5] = 4;
  vo_kelp_DrawImg(5, 10, 20, 9);
  vo_kelp_DrawImg(6, 10, 20, 3);  // never loaded: counted as one frame
  vo_kelp_DrawImg(0, 10, 20, 1);
  vo_kelp_DrawImg(100, 10, 20, 1);
  ASSERT_EQ(vo_kelp_Sprtup, 2);
  EXPECT_EQ(Record(0)[kRecSlot], 5);
  EXPECT_EQ(Record(0)[kRecFrame], 1);
  EXPECT_EQ(Record(0)[kRecX], 10);
  EXPECT_EQ(Record(0)[kRecY], 20);
  EXPECT_EQ(Record(1)[kRecFrame], 0);
}

TEST_F(DrawTest, TheQueueTakes5001RecordsAndIgnoresTheRest) {
  // Each x equals its loop index, so finding 5000 in the last record shows that the calls for 5001
  // and 5002 were dropped and did not overwrite it.
  for (int i = 0; i < 5003; ++i) vo_kelp_Rect(static_cast<float>(i), 0, 1, 1);
  EXPECT_EQ(vo_kelp_Sprtup, 5001);
  EXPECT_EQ(Record(5000)[kRecX], 5000);
  // A shear normally queues a record of its own. On a full queue that record is refused like the
  // line's, but the style is written all the same.
  vo_kelp_SetSkew(1, 1);
  vo_kelp_Line(0, 0, 1, 1);
  EXPECT_EQ(vo_kelp_Sprtup, 5001);
  EXPECT_EQ(vo_kelp_KELP_DrawStyle[kStyleSkewX], 1) << "the style still changes";
}

TEST_F(DrawTest, ResetEndsAShearOnlyWhenRecordsAreUnderIt) {
  vo_kelp_SetSkew(0.5f, 0.25f);
  vo_kelp_Rect(100, 100, 50, 50);
  vo_kelp_ResetDraw();
  vo_kelp_Rect(100, 300, 50, 50);
  vo_kelp_ResetDraw();  // no shear any more: nothing to end
  // Four records: the shear, the rectangle under it, the zero shear queued by the first reset, and
  // the second rectangle.
  ASSERT_EQ(vo_kelp_Sprtup, 4);
  EXPECT_EQ(Record(0)[kRecCommand], kCmdSkew);
  EXPECT_EQ(Record(0)[kStyleSkewX], 0.5f);
  EXPECT_EQ(Record(0)[kStyleSkewY], 0.25f);
  EXPECT_EQ(Record(1)[kRecCommand], kCmdRect);
  EXPECT_EQ(Record(2)[kRecCommand], kCmdSkew);
  EXPECT_EQ(Record(2)[kStyleSkewX], 0);
  EXPECT_EQ(Record(2)[kStyleSkewY], 0);
  EXPECT_EQ(Record(3)[kRecCommand], kCmdRect);

  // With an empty queue the reset queues nothing, it only clears the style.
  vo_kelp_Sprtup = 0;
  // Set directly, the shear has no record in the queue that would need ending.
  vo_kelp_KELP_DrawStyle[kStyleSkewX] = 2;
  vo_kelp_ResetDraw();
  EXPECT_EQ(vo_kelp_Sprtup, 0);
  EXPECT_EQ(vo_kelp_KELP_DrawStyle[kStyleSkewX], 0);
}

TEST_F(DrawTest, BufferCopiesOnlyUpdatesWithMoreThanFifteenRecords) {
  struct Case {
    int records;
    int bufferup;  // after vo_kelp_Buffer, starting from a buffer of 20 records
    int left;      // vo_kelp_Sprtup after it
  };
  // 15 and 16 are the two sides of the threshold. Below it the old buffer count of 20 stays and
  // the queue is not emptied; above it the copy replaces the count and the queue returns to 0.
  const Case cases[] = {{10, 20, 10}, {15, 20, 15}, {16, 16, 0}, {5001, 5001, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.records);
    vo_kelp_Bufferup = 20;
    vo_kelp_Sprtup = 0;
    for (int i = 0; i < c.records; ++i) vo_kelp_Rect(static_cast<float>(i), 7, 1, 1);
    vo_kelp_Buffer();
    EXPECT_EQ(vo_kelp_Bufferup, c.bufferup);
    EXPECT_EQ(vo_kelp_Sprtup, c.left);
    // True just for the copied cases. The last record's x is its index, so this also checks that
    // the copy reached the end.
    if (c.bufferup == c.records) {
      EXPECT_EQ(vo_kelp_KELP_Buffer[(c.records - 1) * kRecordFloats + kRecX], c.records - 1);
    }
  }
}

TEST_F(DrawTest, FrameRateLineSpellsTheStatistics) {
  vo_kelp_KELP_Font = 99;
  vo_kelp_KELP_ImgD[99] = kFontFrames;
  vo_kelp_KELP_DebugMode = 1;
  // The statistics must be in place before vo_kelp_Buffer, which queues the line and then copies
  // it in the same call.
  vo_kelp_KELP_Data[kDataUpdatesPerSecond] = 60;
  vo_kelp_KELP_Data[kDataRendersPerSecond] = 30;
  vo_kelp_KELP_Data[kDataRecordsReplayed] = 120;
  vo_kelp_Buffer();
  ASSERT_EQ(vo_kelp_Sprtup, 0) << "the line's glyphs make the update worth copying";
  std::string spelled;
  for (int i = 0; i < vo_kelp_Bufferup; ++i) {
    const float* r = &vo_kelp_KELP_Buffer[i * kRecordFloats];
    EXPECT_EQ(r[kStyleSizeX], 0.5f);
    EXPECT_NEAR(r[kRecY], static_cast<float>(vo_kelp_jscrh - 32) + 11, 1e-3);
    // A glyph's frame is its character code less 32, so frame 53 gives 85, 'U'.
    spelled += static_cast<char>(r[kRecFrame] + 32);
  }
  EXPECT_EQ(spelled, "Update60.0-Render30.0(120.0sprites)");
}

TEST_F(DrawTest, SettingsHelpers) {
  EXPECT_EQ(vo_kelp_SetSet(5, 9), 9);
  // kReadOnly returns the stored value without changing it. Index 249 is the last one accepted;
  // 250 and -1 return 0.
  EXPECT_EQ(vo_kelp_SetSet(5, kReadOnly), 9);
  EXPECT_EQ(vo_kelp_KELP_Set[5], 9);
  EXPECT_EQ(vo_kelp_SetSet(249, 4), 4);
  EXPECT_EQ(vo_kelp_SetSet(250, 1), 0);
  EXPECT_EQ(vo_kelp_KELP_Set[250], 0);
  EXPECT_EQ(vo_kelp_SetSet(-1, 1), 0);

  struct Case {
    int ouya;
    int music, sfx, invertLeft, invertRight, overscan, frameRate;
  };
  for (const Case& c : {Case{0, 7, 7, 1, 1, 0, 0}, Case{1, 7, 7, 0, 0, 5, 0}}) {
    SCOPED_TRACE(c.ouya);
    vo_kelp_isOuya = c.ouya;
    // Starting from 1 makes the expected 0 proof that vo_kelp_SetDefaults writes this setting.
    // Likewise, the second case must turn both inversions from 1 back to 0.
    vo_kelp_KELP_Set[kSetFrameRate] = 1;
    vo_kelp_SetDefaults();
    const Array<int>& set = vo_kelp_KELP_Set;
    EXPECT_EQ(set[kSetMusicVolume], c.music);
    EXPECT_EQ(set[kSetSfxVolume], c.sfx);
    EXPECT_EQ(set[kSetInvertLeftY], c.invertLeft);
    EXPECT_EQ(set[kSetInvertRightY], c.invertRight);
    EXPECT_EQ(set[kSetOverscan], c.overscan);
    EXPECT_EQ(set[kSetFrameRate], c.frameRate);
  }
}

TEST_F(DrawTest, ImagePathsFollowTheSlotNumber) {
  vo_kelp_KELP_GameNum = 518;
  struct Case {
    int slot;
    const char* path;
  };
  // 69 and 70 are the boundary: up to 69 the folder is the game number, from 70 it is the shared
  // one. The caller passes the bare name, and the extension is added.
  const Case cases[] = {{12, "518/hero.png"}, {69, "518/hero.png"}, {70, "common/hero.png"}, {75, "common/hero.png"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.slot);
    EXPECT_EQ(vo_kelp__ImgPath(c.slot, String("hero")).ToUtf8(), c.path);
  }
}

}  // namespace
