// The application layer in a real window: when p_OnCreate runs, how input between two
// updates reaches exactly one update, when a resize becomes visible, the date, and the
// ways the program ends (close button, back key, a second application object).
#include <unistd.h>

#include <ctime>
#include <string>

#include <gmock/gmock.h>

#include "audio/sound.h"
#include "host/input.h"
#include "host/key_codes.h"
#include "tests/app/app_fixture.h"

#include <X11/keysym.h>

namespace {

TEST_F(AppWindowTest, OnCreateRunsOnceAfterTheDevicesAndModesAndBeforeAnyUpdate) {
  bool devices = false, modes = false;
  int updatesBefore = -1, rendersBefore = -1;
  app->onCreate = [&] {
    devices = vo_graphics_device && vo_audio_device && vo_input_device;
    modes = vo_app__desktopMode != nullptr && vo_app__desktopMode->p_Width() > 0;
    updatesBefore = app->updates;
    rendersBefore = app->renders;
  };
  Open();
  host->UpdateGame();
  host->RenderGame();
  host->StartGame();  // a second start event is dropped by the host
  host->UpdateGame();

  EXPECT_EQ(app->creates, 1);
  EXPECT_TRUE(devices);
  EXPECT_TRUE(modes);
  EXPECT_EQ(updatesBefore, 0);
  EXPECT_EQ(rendersBefore, 0);
  // The device size was taken before p_OnCreate and the devices are never replaced.
  EXPECT_EQ(vo_app_DeviceWidth(), 640);
  EXPECT_EQ(vo_app_DeviceHeight(), 480);
  EXPECT_EQ(vo_graphics_device.get(), vo_app__delegate->m_graphics.get());
}

TEST_F(AppWindowTest, KeyPressedAndReleasedBetweenUpdatesIsHitInTheNextUpdateOnly) {
  struct Seen {
    int hit;
    bool down;
  };
  std::vector<Seen> seen;
  app->onUpdate = [&] { seen.push_back({vo_input_KeyHit('A'), vo_input_KeyDown('A')}); };
  Open();
  XWindowEvents x(host->Window());

  host->UpdateGame();
  x.Key(XK_a, true);
  x.Key(XK_a, false);
  glfwPollEvents();  // the window callbacks deliver both events here
  host->UpdateGame();
  host->UpdateGame();

  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].hit, 0);
  EXPECT_EQ(seen[1].hit, 1);
  EXPECT_FALSE(seen[1].down);
  EXPECT_EQ(seen[2].hit, 0);
}

TEST_F(AppWindowTest, ResizeShowsOnlyFromTheNextUpdateOrRender) {
  int duringUpdate = 0, inRender = 0, nextUpdate = 0;
  bool resized = false;
  app->onUpdate = [&] {
    if (app->updates == 1) {
      // The window grows while this update runs; its events are processed at once.
      glfwSetWindowSize(host->Window(), 800, 600);
      for (int i = 0; i < 200 && host->GetDeviceWidth() != 800; ++i) glfwWaitEventsTimeout(0.01);
      resized = host->GetDeviceWidth() == 800;
      duringUpdate = vo_app_DeviceWidth();
    } else {
      nextUpdate = vo_app_DeviceWidth();
    }
  };
  app->onRender = [&] { inRender = vo_app_DeviceWidth(); };
  Open();
  host->UpdateGame();
  host->RenderGame();
  host->UpdateGame();

  ASSERT_TRUE(resized) << "the window system never reported the new size";
  EXPECT_EQ(duringUpdate, 640);
  EXPECT_EQ(inRender, 800);
  EXPECT_EQ(nextUpdate, 800);
  EXPECT_EQ(vo_app_DeviceHeight(), 600);
}

TEST_F(AppWindowTest, GetDateFillsAsManyFieldsAsTheArrayHolds) {
  const std::time_t before = std::time(nullptr);
  std::tm local{};
  localtime_r(&before, &local);
  const int expected[7] = {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                           local.tm_sec, 0};
  for (int length : {0, 3, 7, 10}) {
    SCOPED_TRACE(length);
    Array<int> date(length);
    for (int i = 0; i < length; ++i) date[i] = -5;
    vo_app_GetDate(date);
    for (int i = 0; i < length; ++i) {
      if (i < 3) {
        EXPECT_EQ(date[i], expected[i]) << "field " << i;  // the day changes only at midnight
      } else if (i == 6) {
        EXPECT_EQ(date[i], 0);
      } else if (i >= 7) {
        EXPECT_EQ(date[i], -5) << "elements past the seventh are left alone";
      }
    }
  }
  const Array<int> all = vo_app_GetDate2();
  ASSERT_EQ(all.Length(), 7);
  EXPECT_EQ(all[0], expected[0]);
  EXPECT_GE(all[1], 1);
  EXPECT_LE(all[1], 12);
}

using AppEndsTest = AppWindowTest;

// The close button during the real main loop: the window system's close request arrives
// with the events of the pass that follows the render that asked for it, and the
// program must end there, without running another update.
TEST_F(AppEndsTest, CloseButtonEndsWithCodeZeroWithoutAnotherUpdate) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        bool requested = false;
        app->onUpdate = [&] {
          if (requested) std::fputs("late update\n", stderr);
          if (app->updates > 600) _exit(3);  // the request was lost
        };
        app->onRender = [&] {
          if (app->renders == 3) {
            XWindowEvents(host->Window()).CloseRequest();
            requested = true;
          }
        };
        host->Run();
        _exit(4);
      },
      ::testing::ExitedWithCode(0), ::testing::Not(::testing::HasSubstr("late update")));
}

TEST_F(AppEndsTest, BackKeyEndsWithCodeZero) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        Open();
        host->KeyEvent(c_VoGameEvent::KeyDown, VoKey::Back);
        _exit(4);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(AppEndsTest, SecondApplicationObjectIsARuntimeError) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        dup2(STDERR_FILENO, STDOUT_FILENO);  // the runtime error is printed on standard output
        (new TestApp())->m_new();
        _exit(4);
      },
      ::testing::ExitedWithCode(255), "Lumo Runtime Error : App has already been created");
}

}  // namespace
