// The pause screen, one frame per call: the ring, the waving title, the toy
// (framework/pause_toy.cpp), the icon column with its selection and its slide, and the
// three actions. Keys move the selection one step per press (latch kdis 1); a pointer
// press on an icon acts at once, but only a fresh press (latch mdis 0), so the press
// that closed the options screen does not open it again.
//
// The column, by frames without pointer use (the idle count, MenuPos slot 42):
//
//   idle:    0 ...... 29   30 ........ 580   581 ...... 600 (stays)
//   column:  +8 a frame    still             -4 a frame, down to -64 (hidden)
//
// A press anywhere restarts the count and pushes the column in.
#include "framework/controls.h"
#include "framework/draw.h"
#include "framework/game_over.h"  // vo_kelp_EndGame, kEndQuit
#include "framework/globals.h"
#include "framework/menu_widgets.h"  // kSfxMenuMove, kSfxMenuConfirm, kMenuScrollTarget
#include "framework/options.h"       // kScrollTop
#include "framework/pause_menu.h"
#include "framework/screen.h"
#include "framework/sound.h"
#include "framework/text.h"
#include "app/app.h"  // vo_app_Millisecs
#include "runtime/math.h"  // vo_math_Sin, vo_math_Cos: degrees

namespace {

constexpr int kButtonPitch = 128;
constexpr float kButtonSize = 0.75f;
constexpr int kColumnIn = 8;       // pixels per frame
constexpr int kColumnOut = 4;
constexpr int kIdleSlideIn = 29;   // up to this idle count the column slides in
constexpr int kIdleHide = 580;     // beyond it the column slides out

bool Held(int control) { return vo_kelp_PlayKey(control, kPlayerAll) != 0; }
int& Menu(int slot) { return vo_kelp_KELP_MenuPos[slot]; }

void DrawRing(int ms) {
  const float x = vo_kelp__RingX(), y = vo_kelp__RingY();
  const float t = static_cast<float>(ms);
  vo_kelp_ResetDraw();
  vo_kelp_SetCol(255, 255, 255, 0.2f);
  vo_kelp_SetRot(t / 48);
  vo_kelp_DrawImg(kImgRingSheet, x, y, 1);
  vo_kelp_SetSize(1.5f, 1.5f);
  vo_kelp_SetRot(-t / 51);
  vo_kelp_DrawImg(kImgRingSheet, x, y, 2);
  vo_kelp_SetSize(2, 2);
  vo_kelp_SetRot(t / 62);
  vo_kelp_DrawImg(kImgRingSheet, x, y, 1);
}

void DrawTitle(int ms) {
  vo_kelp_ResetDraw();
  const float x = static_cast<float>(vo_kelp_jscrw - 256) + 64 * vo_math_Sin(static_cast<float>(ms / 40));
  const float y = static_cast<float>(vo_kelp_jscrh / 2) - 32 * vo_math_Cos(static_cast<float>(ms / 30));
  vo_kelp_Text(x, y, String("Paused"), 1, 1, static_cast<float>(ms) * 0.25f, 16);
  vo_kelp_ResetDraw();
}

// Draws the column; the number of the icon a fresh pointer press hit, or -1.
int DrawButtons() {
  const float x = static_cast<float>(Menu(kMenuPauseColumn));
  const float mid = static_cast<float>(vo_kelp_jscrh / 2);
  vo_kelp_ResetDraw();
  vo_kelp_SetSize(kButtonSize, kButtonSize);
  const float box = kIconCell * kButtonSize;
  const bool fresh = vo_kelp_mdis[kLatchPointer] == 0;
  auto hit = [&](float y) { return fresh && vo_kelp_MouseIn_Centered(x, y, box, box); };

  int pressed = -1;
  vo_kelp_DrawImg(kImgIconSheet, x, mid - kButtonPitch, kIconQuit);
  if (hit(mid - kButtonPitch)) pressed = kPauseQuit;
  vo_kelp_DrawImg(kImgIconSheet, x, mid, kIconResume);
  if (hit(mid)) pressed = kPauseResume;

  const float turn = static_cast<float>(Menu(kMenuPauseGear));
  const float gearY = mid + kButtonPitch;
  vo_kelp_SetRot(turn);
  vo_kelp_DrawImg(kImgIconSheet, x, gearY, kIconGearOuter);
  vo_kelp_SetRot(-2 * turn);
  vo_kelp_DrawImg(kImgIconSheet, x, gearY, kIconGearMiddle);
  vo_kelp_SetRot(4 * turn);
  vo_kelp_DrawImg(kImgIconSheet, x, gearY, kIconGearHub);
  if (hit(gearY)) pressed = kPauseOptions;
  if (Menu(kMenuPauseButton) == kPauseOptions) Menu(kMenuPauseGear) = (Menu(kMenuPauseGear) + 1) % 360;

  vo_kelp_SetSize(1.025f, 1.025f);
  vo_kelp_Alpha(0.5f);
  vo_kelp_SetRot(0);
  vo_kelp_DrawImg(kImgIconSheet, x, mid + static_cast<float>((Menu(kMenuPauseButton) - 1) * kButtonPitch), kIconSelection);
  return pressed;
}

// The selected icon's number when button 1 or 2 asks for it, else -1.
int ReadKeys() {
  int& latch = vo_kelp_kdis[kLatchPauseKeys];
  int& selected = Menu(kMenuPauseButton);
  const bool up = Held(kCtlUp), down = Held(kCtlDown);
  const bool confirm = Held(kCtlButton1) || Held(kCtlButton1 + 1);
  if (!up && !down && !confirm) latch = 0;
  if (up && latch == 0 && selected > kPauseQuit) {
    latch = 1;
    selected -= 1;
    Menu(kMenuPauseIdle) = 0;
    vo_kelp_PlaySFX(kSfxMenuMove);
  }
  if (down && latch == 0 && selected < kPauseOptions) {
    latch = 1;
    selected += 1;
    Menu(kMenuPauseIdle) = 0;
    vo_kelp_PlaySFX(kSfxMenuMove);
  }
  return confirm && latch == 0 ? selected : -1;
}

void Act(int button) {
  vo_kelp_LockKeys();
  vo_kelp_PlaySFX(kSfxMenuConfirm);
  switch (button) {
    case kPauseQuit:
      // The music stays paused: the game-over sequence stops it.
      vo_kelp_KELP_Paused = 0;
      vo_kelp_EndGame(kEndQuit);
      break;
    case kPauseResume:
      vo_kelp_KELP_Paused = 0;
      if (vo_kelp_KELP_MusicPlaying == kMusicPaused) vo_kelp_ResumeTune();
      break;
    case kPauseOptions:
      // Over the paused game, opening at the top of its list as from the main menu.
      vo_kelp_KELP_OptCred = kOverlayOptionsScreen;
      Menu(kMenuScrollTarget) = kScrollTop;
      break;
    default: break;
  }
}

void SlideColumn() {
  int& column = Menu(kMenuPauseColumn);
  int& idle = Menu(kMenuPauseIdle);
  if (vo_kelp_mdAll > 0) {
    idle = 0;
    column += kColumnIn;
  } else if (idle <= kIdleSlideIn) {
    column += kColumnIn;
  } else if (idle > kIdleHide) {
    column -= kColumnOut;
  }
  if (column < kColumnHidden) column = kColumnHidden;
  if (column > kColumnShown) column = kColumnShown;
  if (idle < kIdleMax) idle += 1;
}

}  // namespace

float vo_kelp__RingX() { return static_cast<float>(vo_kelp_jscrw - 256); }
float vo_kelp__RingY() { return static_cast<float>(vo_kelp_jscrh / 2); }

int vo_kelp_Pause_Menu() {
  const int ms = vo_app_Millisecs();
  DrawRing(ms);
  DrawTitle(ms);
  vo_kelp__PauseToy(ms);
  const int pressed = DrawButtons();
  const int asked = ReadKeys();
  if (asked >= 0) Act(asked);
  if (pressed >= 0 && asked < 0) Act(pressed);
  SlideColumn();
  return 0;
}
