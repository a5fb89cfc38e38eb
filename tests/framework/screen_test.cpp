// The virtual screen and the replay in a real window, checked on the pixels drawn: the
// queue limit and the 4999 records replayed, an update too small to be copied, the
// scale and size for several windows, shear, each command, image slots loaded from
// the data directory, the render statistics and the absence of allocation per frame.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "graphics/device.h"
#include "tests/framework/framework_fixture.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace {

constexpr unsigned kBg = 0x000040;  // the background every test here paints first
constexpr unsigned kRed = 0xff0000, kGreen = 0x00ff00, kBlue = 0x0000ff, kYellow = 0xffff00;

// In the first 640 x 480 window the scale is 0.8: virtual (x, y) is pixel (0.8x, 0.8y).
int Px(float v) { return static_cast<int>(v * 0.8f); }

class ScreenTest : public KelpWindowTest {
 protected:
  void SetUp() override {
    KelpWindowTest::SetUp();
    // Blue 0x40 alone is kBg, so a pixel that no record painted compares equal to it. The two
    // values have to change together.
    Background(0, 0, 0x40);
  }
};

// Each pass of the loop queues one rectangle, so i is also the record's index. Passes 0 to 5000
// fill the queue with 5001 records, and the replay draws indices 0 to 4998. A differently coloured
// rectangle on each side of both limits shows which records reached the window.
TEST_F(ScreenTest, QueueTakes5001RecordsAndTheReplayDrawsTheFirst4999) {
  int queued = 0;
  unsigned drawn = 0, cut = 0, ignored = 0;
  int vertices = 0;
  app->afterRender = [&] {
    drawn = Pixel(Px(120), Px(120));
    cut = Pixel(Px(320), Px(120));
    ignored = Pixel(Px(520), Px(120));
    vertices = vo_graphics_device->FrameStats().vertices;
  };
  Frame([&] {
    for (int i = 0; i < 6000; ++i) {
      if (i == 4998) {  // the last record replayed
        vo_kelp_SetCol(255, 0, 0, 1);
        vo_kelp_Rect(100, 100, 50, 50);
      } else if (i == 4999 || i == 5000) {  // queued, cut before the replay
        vo_kelp_SetCol(0, 255, 0, 1);
        vo_kelp_Rect(300, 100, 50, 50);
      } else if (i > 5000) {  // the queue is full
        vo_kelp_SetCol(0, 0, 255, 1);
        vo_kelp_Rect(500, 100, 50, 50);
      } else {
        // Grey filler, kept far from the three sampled points so that it can't hide a wrong result
        // there.
        vo_kelp_SetCol(128, 128, 128, 1);
        vo_kelp_Rect(700, 500, 2, 2);
      }
    }
    queued = vo_kelp_Sprtup;
  });
  EXPECT_EQ(queued, 5001);
  EXPECT_EQ(vo_kelp_Bufferup, 4999);
  EXPECT_EQ(vo_kelp_KELP_Data[kDataRecordsReplayed], 4999);
  EXPECT_EQ(drawn, kRed);
  EXPECT_EQ(cut, kBg);
  EXPECT_EQ(ignored, kBg);
  // Four vertices per rectangle, the background included: 4 * 5000 = 20000. A record replayed past
  // the cut would show here even if its pixel were missed.
  EXPECT_EQ(vertices, 4 * (1 + 4999)) << "the background and 4999 rectangles";
}

// Ten records are too few to replace the replayed buffer and sixteen are enough. That is why other
// tests here repeat a shape or add filler: a smaller update would leave their pixels unchanged.
TEST_F(ScreenTest, AnUpdateOfTenRecordsLeavesThePreviousPicture) {
  unsigned pixel = 0;
  app->afterRender = [&] { pixel = Pixel(Px(120), Px(120)); };
  auto rects = [](int n, int r, int g, int b) {
    vo_kelp_SetCol(static_cast<float>(r), static_cast<float>(g), static_cast<float>(b), 1);
    for (int i = 0; i < n; ++i) vo_kelp_Rect(100, 100, 50, 50);
  };
  Frame([&] { rects(20, 255, 0, 0); });
  EXPECT_EQ(pixel, kRed);
  // Blue differs from the red already shown, so a copy made by mistake would change the pixel.
  // Bufferup staying at 20 confirms that the old records are still the ones replayed.
  Frame([&] { rects(10, 0, 0, 255); });
  EXPECT_EQ(pixel, kRed);
  EXPECT_EQ(vo_kelp_Bufferup, 20);
  Frame([&] { rects(16, 0, 0, 255); });
  EXPECT_EQ(pixel, kBlue);
}

TEST_F(ScreenTest, VirtualScreenKeepsItsLongerSideAt800) {
  struct Case {
    int width, height;
    float scale;
    int w, h, orientation;
  };
  // The scale is the longer side over 800, and the other side is divided by it: 1920 / 800 = 2.4
  // and 1080 / 2.4 = 450. For the upright window 1024 / 800 = 1.28, 768 / 1.28 = 600, and the
  // orientation is 1.
  const Case cases[] = {
      {1920, 1080, 2.4f, 800, 450, 0},
      {1280, 720, 1.6f, 800, 450, 0},
      {768, 1024, 1.28f, 600, 800, 1},
      {640, 480, 0.8f, 800, 600, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
    host->SetDeviceWindow(c.width, c.height, VoGlfwGame::kFirstFlags);
    // Gives GLFW the chance to deliver the pending window events, the size change among them,
    // before the frame is rendered.
    glfwPollEvents();
    unsigned corner = 0;
    // The callback refers to this pass's corner and c, so it must be replaced before anything
    // renders in the next pass.
    app->afterRender = [&] { corner = Pixel(c.width - 1, c.height - 1); };
    Frame([] {});  // the render takes the new size
    EXPECT_FLOAT_EQ(vo_kelp_KELP_Scale, c.scale);
    EXPECT_EQ(vo_kelp_jscrw, c.w);
    EXPECT_EQ(vo_kelp_jscrh, c.h);
    EXPECT_EQ(vo_kelp_RealW, c.width);
    EXPECT_EQ(vo_kelp_WRealH, c.height);
    // A rectangle over the whole virtual screen reaches the window's last pixel, and
    // the orientation follows from the size the previous render found.
    Frame([] {
      vo_kelp_SetCol(255, 255, 0, 1);
      for (int i = 0; i < 16; ++i) vo_kelp_Rect(0, 0, static_cast<float>(vo_kelp_jscrw), static_cast<float>(vo_kelp_jscrh));
    });
    EXPECT_EQ(corner, kYellow);
    EXPECT_EQ(vo_kelp_KELP_Orientation, c.orientation);
  }
}

TEST_F(ScreenTest, SkewShearsOnlyWhatIsQueuedBeforeTheReset) {
  unsigned shearedIn = 0, unshearedSpot = 0, after = 0, afterIfSheared = 0;
  app->afterRender = [&] {
    // (110, 110) sheared by x' = 0.8x + 0.5y lands at pixel (143, 88).
    shearedIn = Pixel(143, 88);
    unshearedSpot = Pixel(Px(110), Px(110));
    after = Pixel(Px(110), Px(310));
    // With the skew still active, the green rectangle's point at y = 310 would move right by 0.5 *
    // 310 = 155 pixels.
    afterIfSheared = Pixel(Px(110) + 155, Px(310));
  };
  Frame([] {
    vo_kelp_SetCol(255, 0, 0, 1);
    vo_kelp_SetSkew(0.5f, 0);
    vo_kelp_Rect(100, 100, 50, 50);
    vo_kelp_ResetDraw();
    vo_kelp_SetCol(0, 255, 0, 1);
    for (int i = 0; i < 16; ++i) vo_kelp_Rect(100, 300, 50, 50);
  });
  EXPECT_EQ(shearedIn, kRed);
  EXPECT_EQ(unshearedSpot, kBg);
  EXPECT_EQ(after, kGreen);
  EXPECT_EQ(afterIfSheared, kBg);
}

TEST_F(ScreenTest, EveryCommandReplaysThroughTheDrawingApi) {
  struct Spot {
    const char* what;
    int x, y;
    unsigned colour;
  };
  // The clear spots lie inside a shape's bounding box but outside the shape. The oval's corner is
  // about 34 units from a centre with radius 25; the triangle's long side is x + y = 550, and
  // (490, 140) sums to 630.
  const Spot spots[] = {
      {"rectangle", Px(60), Px(60), kRed},
      {"oval centre", Px(225), Px(75), kGreen},
      {"oval corner stays clear", Px(201), Px(51), kBg},
      {"triangle", Px(410), Px(60), kBlue},
      {"triangle's far side stays clear", Px(490), Px(140), kBg},
      {"line", Px(200), Px(400), kRed},
      {"additive blend of red on green", Px(620), Px(60), kYellow},
      {"normal blend again", Px(620), Px(260), kBlue},
  };
  std::vector<unsigned> got;
  app->afterRender = [&] {
    for (const Spot& s : spots) got.push_back(Pixel(s.x, s.y));
  };
  Frame([] {
    vo_kelp_SetCol(255, 0, 0, 1);
    vo_kelp_Rect(50, 50, 20, 20);
    vo_kelp_SetCol(0, 255, 0, 1);
    float* oval = vo_kelp__Queue(kCmdOval);  // no framework call queues ovals
    // An oval keeps its width in the frame field: x 200 and width 50 put the centre at 225, the
    // spot sampled above.
    oval[kRecX] = 200, oval[kRecY] = 50, oval[kRecFrame] = 50, oval[kRecH] = 50;
    vo_kelp_SetCol(0, 0, 255, 1);
    vo_kelp_Triangle(400, 50, 500, 50, 400, 150);
    vo_kelp_SetCol(255, 0, 0, 1);
    // 400.2 * 0.8 = 320.16 puts the line inside pixel row 320, the one sampled, instead of on the
    // border between two rows.
    vo_kelp_Line(100, 400.2f, 300, 400.2f);
    vo_kelp_SetCol(0, 255, 0, 1);
    vo_kelp_Rect(600, 50, 50, 50);
    // Blend mode is replay state: it holds for the records after it until another blend record.
    // Red added to green gives yellow. Without the return to 0, the last blue on green would come
    // out as cyan.
    vo_kelp__Queue(kCmdBlend)[kRecX] = 3;
    vo_kelp_SetCol(255, 0, 0, 1);
    vo_kelp_Rect(600, 50, 50, 50);
    vo_kelp__Queue(kCmdBlend)[kRecX] = 0;
    vo_kelp_SetCol(0, 255, 0, 1);
    vo_kelp_Rect(600, 250, 50, 50);
    vo_kelp_SetCol(0, 0, 255, 1);
    vo_kelp_Rect(600, 250, 50, 50);
    // They also lift the update above the ten calls before them, since an update of only ten
    // records would not be copied for replay.
    for (int i = 0; i < 8; ++i) vo_kelp__Queue(999);  // unknown commands draw nothing
  });
  // Stops before the indexed loop if the callback ran never or more than once.
  ASSERT_EQ(got.size(), std::size(spots));
  for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], spots[i].colour) << spots[i].what;
}

// A data directory of the test's own under /tmp, removed with everything in it when the
// test ends (an assertion that fails included); the host maps "lumo://" paths under it.
class ScratchData {
 public:
  ScratchData() {
    // mkdtemp writes the final name into its argument, so this must be a writable array. If it
    // fails, root_ stays empty, which the destructor and WritePicture both check.
    char pattern[] = "/tmp/skarnel-screen-XXXXXX";
    if (mkdtemp(pattern) != nullptr) root_ = pattern;
  }
  ~ScratchData() {
    std::error_code ec;
    // The error_code overload reports a failure without throwing, which a destructor must not do.
    if (!root_.empty()) std::filesystem::remove_all(root_, ec);
  }
  // A copy would own the same directory, and the first of the two destroyed would delete it under
  // the other.
  ScratchData(const ScratchData&) = delete;
  ScratchData& operator=(const ScratchData&) = delete;
  const std::string& root() const { return root_; }

  // Writes data/<relative> as a picture of 32 x 32 frames laid out `across` by `down`,
  // frame k filled with colours[k].
  bool WritePicture(const std::string& relative, int across, int down, const unsigned* colours) const {
    // With an empty root the path would become relative, and the picture would land in the working
    // directory.
    if (root_.empty()) return false;
    const std::filesystem::path path = std::filesystem::path(root_) / "data" / relative;
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    const int w = 32 * across, h = 32 * down;
    std::vector<unsigned char> rgba(static_cast<size_t>(w * h * 4));
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        // Frames are numbered row by row. In a 2 x 2 picture, pixel (40, 33) is in column 1 of row
        // 1, so frame 1 * 2 + 1 = 3.
        const unsigned c = colours[(y / 32) * across + x / 32];
        unsigned char* p = &rgba[static_cast<size_t>((y * w + x) * 4)];
        p[0] = c >> 16 & 0xff, p[1] = c >> 8 & 0xff, p[2] = c & 0xff, p[3] = 255;
      }
    }
    return stbi_write_png(path.c_str(), w, h, 4, rgba.data(), w * 4) != 0;
  }

 private:
  std::string root_;
};

TEST_F(ScreenTest, SlotsBelow70LoadFromTheGamesFolderAndTheOthersFromCommon) {
  const unsigned strip[] = {kRed, kGreen, kBlue, kYellow};                // 518/hero.png, 4 x 1
  const unsigned grid[] = {0x00ffff, 0xff00ff, 0xffffff, 0xff8000};       // common/hero.png, 2 x 2
  ScratchData scratch;
  ASSERT_TRUE(scratch.WritePicture("518/hero.png", 4, 1, strip));
  ASSERT_TRUE(scratch.WritePicture("common/hero.png", 2, 2, grid));
  host->MapResourcesUnder(scratch.root());

  vo_kelp_KELP_GameNum = 518;
  // Slots 12 and 75 ask for the same name, so only the slot number decides the folder. The
  // resource mapping and the game number must be set before these calls.
  vo_kelp_LoadImg(12, String("hero"), 32, 32, 4);
  vo_kelp_LoadImg(75, String("hero"), 32, 32, 4);
  vo_kelp_LoadImg(13, String("no-such-picture"), 32, 32, 4);
  ASSERT_NE(vo_kelp_KELP_Img[12], nullptr);
  ASSERT_NE(vo_kelp_KELP_Img[75], nullptr);
  EXPECT_EQ(vo_kelp_KELP_Img[13], nullptr);
  EXPECT_EQ(vo_kelp_KELP_ImgD[12], 4);
  EXPECT_EQ(vo_kelp_KELP_ImgW[12], 32);
  EXPECT_EQ(vo_kelp_KELP_Img[12]->m_frames[3]->m_y, 0) << "a strip";
  // Frame 3 shows the layout: 3 / 2 = 1 puts it in the grid's second row, at y 32, while the strip
  // has one row.
  EXPECT_EQ(vo_kelp_KELP_Img[75]->m_frames[3]->m_y, 32) << "a grid";

  unsigned fromGame = 0, fromCommon = 0, missing = 0;
  app->afterRender = [&] {
    fromGame = Pixel(Px(200), Px(300));
    fromCommon = Pixel(Px(400), Px(300));
    missing = Pixel(Px(600), Px(300));
  };
  Frame([] {
    for (int i = 0; i < 6; ++i) {
      vo_kelp_DrawImg(12, 200, 300, 2);
      vo_kelp_DrawImg(75, 400, 300, 7);  // frame 7 of 4 is frame 3
      vo_kelp_DrawImg(13, 600, 300, 0);  // an empty slot draws nothing
    }
  });
  EXPECT_EQ(fromGame, kBlue);
  EXPECT_EQ(fromCommon, 0xff8000u);
  EXPECT_EQ(missing, kBg);
}

TEST_F(ScreenTest, RenderStatisticsCountPerSecondOnTheHostsClock) {
  host->clock = 1.0;
  host->RenderGame();  // first sample: 1000 ms from 0
  EXPECT_EQ(vo_kelp_KELP_Data[kDataRendersPerSecond], 1);
  host->clock = 1.5;
  // Half a second is less than a full sample, so the published rate stays at 1. These three
  // renders are counted with the one at 2.0, which completes 1000 ms and gives 4; the total is 1 +
  // 3 + 1 = 5.
  for (int i = 0; i < 3; ++i) host->RenderGame();
  EXPECT_EQ(vo_kelp_KELP_Data[kDataRendersPerSecond], 1);
  host->clock = 2.0;
  host->RenderGame();
  EXPECT_EQ(vo_kelp_KELP_Data[kDataRendersPerSecond], 4);
  EXPECT_EQ(vo_kelp_KELP_Data[kDataTotalRenders], 5);
}

TEST_F(ScreenTest, QueueingAndReplayingAllocateNothing) {
  vo_kelp_KELP_Font = 99;
  vo_kelp_KELP_ImgD[99] = kFontFrames;
  // Built before the measured part, so that its own storage isn't counted.
  const String text("Score 12345");
  auto everything = [&] {
    for (int i = 0; i < 200; ++i) {
      vo_kelp_Rect(10, 10, 5, 5);
      vo_kelp_Triangle(0, 0, 10, 0, 0, 10);
      vo_kelp_Line(0, 0, 10, 10);
      vo_kelp_DrawImg(99, 50, 50, 3);
      vo_kelp_SetSkew(0.1f, 0);
      vo_kelp_ResetDraw();
      vo_kelp_Text(100, 100, text, 1, 1, 10, 5);
    }
  };
  Frame(everything);  // the first frame may make what is made once
  // Starting at -1 makes a callback that never ran fail the comparison with 0.
  long long queueBytes = -1, replayBytes = -1;
  app->draw = [&] {
    const long long before = gc_stats().new_bytes;
    everything();
    queueBytes = gc_stats().new_bytes - before;
  };
  app->afterRender = [&] {
    const long long before = gc_stats().new_bytes;
    // Replays the same queue a second time, so the measurement covers the replay alone and not the
    // rest of the render.
    vo_kelp_RenderWorld();
    replayBytes = gc_stats().new_bytes - before;
  };
  host->UpdateGame();
  host->RenderGame();
  EXPECT_EQ(queueBytes, 0);
  EXPECT_EQ(replayBytes, 0);
  // Without this, zero bytes could simply mean that little or nothing was replayed.
  EXPECT_GT(vo_kelp_Bufferup, 2000);
}

TEST_F(ScreenTest, FullscreenFlipUsesTheDesktopModeAndComesBack) {
  ASSERT_NE(vo_app_DesktopMode(), nullptr);
  // Read before the flip, so the fullscreen size is compared with values taken while still
  // windowed.
  const int dw = vo_app_DesktopMode()->p_Width(), dh = vo_app_DesktopMode()->p_Height();
  vo_kelp_FullscreenFlip();
  EXPECT_EQ(vo_kelp_KELP_Fullscreen, 1);
  EXPECT_EQ(vo_app_DeviceWidth(), dw);
  EXPECT_EQ(vo_app_DeviceHeight(), dh);
  // GLFW returns a monitor only for a fullscreen window and null for a windowed one, so this
  // checks the real window as well as the framework's flag.
  EXPECT_NE(glfwGetWindowMonitor(host->Window()), nullptr);
  vo_kelp_FullscreenFlip();
  EXPECT_EQ(vo_kelp_KELP_Fullscreen, 0);
  EXPECT_EQ(vo_app_DeviceWidth(), 640);
  EXPECT_EQ(vo_app_DeviceHeight(), 480);
  EXPECT_EQ(glfwGetWindowMonitor(host->Window()), nullptr);
}

}  // namespace
