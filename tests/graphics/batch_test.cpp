// Batching, read from the device's own frame statistic: where a batch breaks and where
// it must not, the full-array boundary, oval segment counts, polygon limits, and Cls
// dropping queued vertices.
#include "tests/graphics/gl_fixture.h"

#include <functional>

namespace {

// Draws small scenes through the drawing calls and checks, mostly from the device's counters, how
// many batches and vertices they became. Run brackets a scene as one frame and returns the
// counters after EndFrame, so that vertices still queued when the scene ends are counted too. The
// two images sit on separate surfaces, which makes switching between them a texture change.
class Batching : public WindowGraphics {
 protected:
  void SetUp() override {
    WindowGraphics::SetUp();
    a = (new c_Image())->p_Init(device->CreateSurface(4, 4), 1, 0);
    b = (new c_Image())->p_Init(device->CreateSurface(4, 4), 1, 0);
  }
  // One frame of `draw`; its statistic afterwards.
  gxtkFrameStats Run(const std::function<void()>& draw) {
    BeginFrame();
    draw();
    EndFrame();
    return device->FrameStats();
  }
  c_Image* a = nullptr;
  c_Image* b = nullptr;
};

TEST_F(Batching, FullArrayOf256QuadsIsOneDrawAndThe257thStartsAnother) {
  gxtkFrameStats s = Run([] {
    for (int i = 0; i < 256; ++i) vo_graphics_DrawRect(static_cast<float>(i % 64), 0, 1, 1);
  });
  EXPECT_EQ(s.drawCalls, 1);
  // A quad takes four vertices and six indices, so 256 quads give 1024 and 1536.
  EXPECT_EQ(s.indices, 1536);
  EXPECT_EQ(s.vertices, 1024);

  s = Run([] {
    for (int i = 0; i < 257; ++i) vo_graphics_DrawRect(static_cast<float>(i % 64), 0, 1, 1);
  });
  // The 257th quad no longer fits, so the full array is drawn first and this quad follows alone
  // with its 6 indices.
  EXPECT_EQ(s.drawCalls, 2);
  EXPECT_EQ(s.indices, 1536 + 6);
}

TEST_F(Batching, OnlyKindTextureBlendAndScissorChangesBreakABatch) {
  struct Case {
    const char* name;
    std::function<void()> draw;
    int drawCalls;
  };
  const auto rect = [] { vo_graphics_DrawRect(1, 1, 4, 4); };
  const auto line = [] { vo_graphics_DrawLine(0, 0, 9, 9); };
  // Colour, alpha and matrix belong to the queued vertices, so changing them leaves the batch
  // open. Drawing order is kept: in "A, rect, A" the two images are not merged across the
  // rectangle, hence 3 draws.
  const Case cases[] = {
      {"rect, rect", [&] { rect(), rect(); }, 1},
      {"colour and alpha between", [&] { rect(), vo_graphics_SetColor(1, 2, 3), vo_graphics_SetAlpha(0.3f), rect(); }, 1},
      {"matrix between", [&] { rect(), vo_graphics_Translate(5, 0), vo_graphics_Rotate(30), rect(); }, 1},
      {"blend between", [&] { rect(), vo_graphics_SetBlend(kBlendAdditive), rect(); }, 2},
      {"scissor between", [&] { rect(), vo_graphics_SetScissor(0, 0, 10, 10), rect(); }, 2},
      {"rect then line", [&] { rect(), line(); }, 2},
      {"line, line", [&] { line(), line(); }, 1},
      {"A, A, A", [&] { for (int i = 0; i < 3; ++i) vo_graphics_DrawImage(a, 4.0f * i, 0, 0); }, 1},
      {"A then B", [&] { vo_graphics_DrawImage(a, 0, 0, 0), vo_graphics_DrawImage(b, 0, 0, 0); }, 2},
      {"A, rect, A", [&] { vo_graphics_DrawImage(a, 0, 0, 0), rect(), vo_graphics_DrawImage(a, 0, 0, 0); }, 3},
      {"rotated A, A", [&] { vo_graphics_DrawImage2(a, 9, 9, 45, 2, 1, 0), vo_graphics_DrawImage(a, 0, 0, 0); }, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(Run(c.draw).drawCalls, c.drawCalls) << c.name;
}

TEST_F(Batching, EachQuadKeepsTheColourItWasQueuedWith) {
  const gxtkFrameStats s = Run([] {
    vo_graphics_SetColor(255, 0, 0);
    vo_graphics_DrawRect(0, 0, 8, 8);
    vo_graphics_SetColor(0, 255, 0);
    vo_graphics_SetAlpha(0.5f);
    vo_graphics_DrawRect(8, 0, 8, 8);
  });
  EXPECT_EQ(s.drawCalls, 1);
  ReadBack();
  EXPECT_EQ(At(2, 2), Rgb(255, 0, 0));
  // Alpha 0.5 turns green 255 into 127.5, which may round either way; Near allows one step of
  // difference.
  EXPECT_TRUE(Near(At(10, 2), Rgb(0, 127, 0)));
}

TEST_F(Batching, OvalSegmentsFollowTheRadiiOnScreen) {
  struct Case {
    float w, h, scale;
    int segments;
  };
  // s is half the sum of width and height on screen, truncated, cut to a multiple of 4 and kept
  // within 12 to 1024. So 40x20 gives 30, then 28, while 23.9x0 gives 11, then 8, raised to 12.
  const Case cases[] = {
      {10, 10, 1, 12},      // s = 10
      {40, 20, 1, 28},      // s = 30, down to a multiple of 4
      {23.9f, 0, 1, 12},    // s = 11.95 truncates to 11
      {32, 0, 1, 16},
      {10, 10, 4, 40},      // the transformed radii count
      {-40, -20, 1, 28},    // negative sizes by their length
      {4000, 4000, 1, 1024},
  };
  for (const Case& c : cases) {
    const gxtkFrameStats s = Run([&] {
      // The scale must not outlast its frame: the -40x-20 case follows the one scaled by 4 and
      // still expects 28.
      vo_graphics_Scale(c.scale, c.scale);
      vo_graphics_DrawOval(0, 0, c.w, c.h);
    });
    EXPECT_EQ(s.vertices, c.segments) << c.w << "x" << c.h << " scale " << c.scale;
    EXPECT_EQ(device->m_primType, c.segments);
    EXPECT_EQ(s.drawCalls, 1);
  }
}

TEST_F(Batching, PolygonsOfNoneOrTooManyPointsDrawNothing) {
  struct Case {
    int points;
    int kind;      // expected batch kind, 0 when nothing is drawn
    int vertices;
  };
  const Case cases[] = {{0, 0, 0}, {1025, 0, 0}, {2000, 0, 0}, {3, 3, 3}, {4, 4, 4}, {8, 8, 8}, {1024, 1024, 1024}};
  for (const Case& c : cases) {
    Array<float> verts(c.points * 2);
    for (int i = 0; i < verts.Length(); ++i) verts[i] = static_cast<float>(i % 50);
    const gxtkFrameStats s = Run([&] { vo_graphics_DrawPoly(verts); });
    EXPECT_EQ(s.vertices, c.vertices) << c.points;
    if (c.kind) {
      EXPECT_EQ(device->m_primType, c.kind) << c.points;
    }
  }
  // Two polygons of 8 share one batch and draw as two fans.
  Array<float> octagon(16);
  const gxtkFrameStats s = Run([&] { vo_graphics_DrawPoly(octagon), vo_graphics_DrawPoly(octagon); });
  // Equal point counts share a batch, but each fan needs its own draw, so one flush issues two.
  EXPECT_EQ(s.flushes, 1);
  EXPECT_EQ(s.drawCalls, 2);
}

TEST_F(Batching, ClsDropsQueuedVerticesUndrawn) {
  const gxtkFrameStats s = Run([this] {
    vo_graphics_DrawRect(0, 0, kSize, kSize);
    device->Cls(0, 0, 0);
  });
  EXPECT_EQ(s.drawCalls, 0);
  // BeginFrame's own Cls met an empty queue, so these 4 vertices are the rectangle's.
  EXPECT_EQ(s.discarded, 4);
  ReadBack();
  EXPECT_EQ(At(5, 5), 0u);
}

}  // namespace
