// The options screen, one frame per call: backdrop, scroll easing, the rows of the
// table below, the list's bottom stop and drag, the latch releases, the selection keys
// and the back key. The rows themselves are vo_kelp_Option (framework/menu_widgets.cpp).
//
// Scrolling, per frame (slots of vo_kelp_KELP_MenuPos):
//
//   position 48 eases 1/8 of the way to the target 47 (truncated, so it may rest a few
//   units short); the target is capped at 128 and moved by the velocity 46; the
//   velocity, kept within -8..8, loses one unit per frame. Drags add to the velocity,
//   a selected row near an edge and a list ending above mid-screen move the target.
#include "framework/options.h"

#include <cmath>

#include "framework/controls.h"
#include "framework/draw.h"
#include "framework/globals.h"
#include "framework/menu_widgets.h"
#include "framework/save.h"
#include "framework/screen.h"
#include "framework/sound.h"
#include "app/app.h"  // vo_app_Millisecs

namespace {

enum class RowEffect { kNone, kLeave, kFullscreen, kScreenshotMode, kFrameRate };

struct OptionsRow {
  const char* label;
  int setting;
  int icon;
  int minValue, maxValue;
  int style;
  bool consoleOnly;
  RowEffect effect;
};

// Slot 99 is scratch: the two buttons are bound to it with the range 0..0, so it stays 0.
constexpr int kScratchSetting = 99;
constexpr OptionsRow kRows[] = {
    {"Back", kScratchSetting, 0, 0, 0, kToggleOnOff, false, RowEffect::kLeave},
    {"Overscan", kSetOverscan, 3, 0, 10, kToggleOnOff, true, RowEffect::kNone},
    {"Fullscreen [F11]", kScratchSetting, 3, 0, 0, kToggleOnOff, false, RowEffect::kFullscreen},
    {"SFX", kSetSfxVolume, 1, 0, 10, kToggleOnOff, false, RowEffect::kNone},
    {"Music", kSetMusicVolume, 2, 0, 10, kToggleOnOff, false, RowEffect::kNone},
    {"Invert Y - Left Stick", kSetInvertLeftY, 4, 0, 1, kToggleInverted, false, RowEffect::kNone},
    {"Invert Y - Right Stick", kSetInvertRightY, 5, 0, 1, kToggleInverted, false, RowEffect::kNone},
    {"Screenshot Mode [F2]", kSetScreenshot, 3, 0, 1, kToggleOnOff, false, RowEffect::kScreenshotMode},
    {"Framerate [F1]", kSetFrameRate, 47, 0, 1, kToggleOnOff, false, RowEffect::kFrameRate},
};
constexpr int kOverscanItem = 1;  // on the console, where that row exists

constexpr float kDriftPerMs = 0.015625f;  // backdrop and colour wheel: one 64-unit tile per 4096 ms
constexpr int kTilePitch = 64;

bool Held(int control) { return vo_kelp_PlayKey(control, kPlayerAll) != 0; }
int& Latch(int slot) { return vo_kelp_kdis[slot]; }
int& Menu(int slot) { return vo_kelp_KELP_MenuPos[slot]; }

void DrawBackdrop(int ms) {
  const float phase = static_cast<float>(ms) * kDriftPerMs;
  vo_kelp_BGRot(phase, 1, 0.4f);
  float d = std::fmod(phase, static_cast<float>(kTilePitch));
  if (d < 0) d += kTilePitch;
  vo_kelp_SetCol(255, 255, 255, 0.2f);
  for (int j = -1; j <= 14; ++j) {
    for (int k = 0; k <= 14; ++k) {
      vo_kelp_DrawImg(kImgOptions, static_cast<float>(kTilePitch * j) + d, static_cast<float>(kTilePitch * k) - d,
                      kOptionsTileFrame);
    }
  }
  vo_kelp_ResetDraw();
}

// Returns the list's top for this frame.
int Scroll() {
  const int pos = Menu(kMenuScrollPos);
  const int target = Menu(kMenuScrollTarget);
  const int p = static_cast<int>(static_cast<float>(pos) - static_cast<float>(pos - target) * 0.125f);
  Menu(kMenuScrollPos) = std::abs(p - target) < 1 ? target : p;

  int& velocity = Menu(kMenuScrollVelocity);
  Menu(kMenuScrollTarget) = (target < kScrollTop ? target : kScrollTop) + velocity;
  if (velocity > kScrollVelocityMax) velocity = kScrollVelocityMax;
  if (velocity < -kScrollVelocityMax) velocity = -kScrollVelocityMax;
  if (velocity > 0) velocity = static_cast<int>(static_cast<float>(velocity) - 0.9f);
  if (velocity < 0) velocity = static_cast<int>(static_cast<float>(velocity) + 0.9f);
  return Menu(kMenuScrollPos);
}

// Both ways out close the overlay, swallow the press that did it, and save. The confirm
// sound is heard once: a row activated by a button has played it already, and playing
// it again would start it on a second channel, twice as loud.
void Leave(bool confirmHeard) {
  vo_kelp_LockKeys();
  vo_kelp_KELP_OptCred = 0;
  if (!confirmHeard) vo_kelp_PlaySFX(kSfxMenuConfirm);
  vo_kelp_Save();
}

// The console's overscan guide: an L of two bars in each corner of the virtual screen.
void DrawCornerMarks() {
  const float W = static_cast<float>(vo_kelp_jscrw), H = static_cast<float>(vo_kelp_jscrh);
  vo_kelp_SetCol(255, 255, 255, 1);
  for (float x : {0.0f, 1.0f}) {
    for (float y : {0.0f, 1.0f}) {
      vo_kelp_Rect(x * W, y * H, 64, 24, 2 * x, 2 * y);
      vo_kelp_Rect(x * W, y * H, 24, 64, 2 * x, 2 * y);
    }
  }
}

}  // namespace

int vo_kelp_Options() {
  DrawBackdrop(vo_app_Millisecs());
  const int top = Scroll();

  const bool console = vo_kelp_isOuya == 1;
  int item = 0;
  for (const OptionsRow& row : kRows) {
    if (row.consoleOnly && !console) continue;
    // The row's button press (checked before its pointer press) plays the confirm sound.
    const bool buttonPress = Latch(kLatchRowButtons) == 0 && (Held(kCtlButton1) || Held(kCtlButton1 + 1));
    const int activated = vo_kelp_Option(top + kRowPitch * item, row.setting, item, row.icon, String(row.label),
                                         row.minValue, row.maxValue, row.style);
    switch (row.effect) {
      case RowEffect::kLeave:
        if (activated == 1) {
          Menu(kMenuSelected) = 0;
          Leave(buttonPress);
        }
        break;
      case RowEffect::kFullscreen:
        if (activated == 1) vo_kelp_FullscreenFlip();
        break;
      case RowEffect::kScreenshotMode: vo_kelp_KELP_ScreenshotMode = vo_kelp_KELP_Set[kSetScreenshot]; break;
      case RowEffect::kFrameRate: vo_kelp_KELP_DebugMode = vo_kelp_KELP_Set[kSetFrameRate]; break;
      case RowEffect::kNone: break;
    }
    if (row.consoleOnly && Menu(kMenuSelected) == kOverscanItem) DrawCornerMarks();
    ++item;
  }
  const int lastItem = item - 1;

  if (top + kRowPitch * (lastItem + 1) < vo_kelp_jscrh / 2) Menu(kMenuScrollTarget) += kBottomPull;

  const int press = Latch(kLatchRowPointer);
  if (vo_kelp_mdAll > 0 && (press == kPressFree || press == kPressDragging)) {
    Latch(kLatchRowPointer) = kPressDragging;
    int& velocity = Menu(kMenuScrollVelocity);
    velocity += 2 * vo_kelp_msy;
    if (velocity < -kDragThreshold || velocity > kDragThreshold) Latch(kLatchRowDragged) = 1;
  }

  if (!Held(kCtlButton1) && !Held(kCtlButton1 + 1)) Latch(kLatchRowButtons) = 0;
  if (!Held(kCtlLeft) && !Held(kCtlRight)) Latch(kLatchRowSides) = 0;
  if (!Held(kCtlUp) && !Held(kCtlDown)) Latch(kLatchRowUpDown) = 0;
  if (vo_kelp_mdAll <= 0) {
    Latch(kLatchRowPointer) = kPressFree;
    Latch(kLatchRowPick) = 0;
  }

  // One step per press: the first move latches both directions.
  int& selected = Menu(kMenuSelected);
  if (Held(kCtlUp) && Latch(kLatchRowUpDown) == 0 && selected > 0) {
    selected -= 1;
    Latch(kLatchRowUpDown) = 1;
    vo_kelp_PlaySFX(kSfxMenuMove);
    Latch(kLatchRowDragged) = 0;
  }
  if (Held(kCtlDown) && Latch(kLatchRowUpDown) == 0 && selected < lastItem) {
    selected += 1;
    Latch(kLatchRowUpDown) = 1;
    vo_kelp_PlaySFX(kSfxMenuMove);
    Latch(kLatchRowDragged) = 0;
  }

  // The back key keeps the selection, unlike "Back".
  const int button3 = kCtlButton1 + 2;
  if (!Held(button3) && !Held(kCtlMenu)) Latch(kLatchRowBack) = 0;
  if ((Held(button3) || Held(kCtlMenu)) && Latch(kLatchRowBack) == 0) {
    Leave(false);
    Latch(kLatchRowDragged) = 0;
  }
  return 0;
}
