// The option row, the image button and the game-mode switch. A row lays itself out,
// answers the pointer and the keys, and queues its drawing in one call per frame; what
// it edits is a slot of vo_kelp_KELP_Set, what it remembers is in the shared latches:
//
//   pointer press on a row:     first press selects it (latches 33, 34 until release)
//   press on a selected toggle: flips it once per press
//   press on a slider notch:    sets the value, and keeps setting it while dragged across
//   left / right:               one step per press (latch 31), clamped to the range
//   button 1 / 2:               the value jumps to the other end; the row reports 1
#include "framework/menu_widgets.h"

#include "framework/controls.h"
#include "framework/draw.h"
#include "framework/globals.h"
#include "framework/sound.h"
#include "framework/text.h"

namespace {

bool Held(int control) { return vo_kelp_PlayKey(control, kPlayerAll) != 0; }

int& Latch(int slot) { return vo_kelp_kdis[slot]; }

struct ToggleCaptions {
  int style;
  const char* off;  // value 0
  const char* on;   // value 1
};
constexpr ToggleCaptions kToggleCaptions[] = {
    {kToggleOnOff, "Off   ", "    On"},
    {kToggleInverted, "   Standard", "Inverted   "},
};

void DrawToggleValue(float x, float y, int value, int style) {
  for (const ToggleCaptions& row : kToggleCaptions) {
    if (row.style == style) vo_kelp_Text(x, y, String(value == 0 ? row.off : row.on), 1, 1);
  }
}

// The empty notches form a ramp rising to the right; the current value is a "#".
void DrawSlider(int cx, float y, int value) {
  for (int i = 0; i < kSliderNotches; ++i) {
    const float x = static_cast<float>(cx + kSliderFirstNotch + kSliderPitch * i);
    if (value == i) {
      vo_kelp_Text(x, y + 2, String("#"), 1, 1);
    } else {
      vo_kelp_Text(x, y + 2 - static_cast<float>(2 * i), String("."), 1, 1);
    }
  }
}

}  // namespace

int vo_kelp_Option(int y, int setting, int item, int icon, const String& label, int minValue, int maxValue,
                   int style) {
  Array<int>& menu = vo_kelp_KELP_MenuPos;
  // A slot outside the settings edits a value of its own that nothing keeps.
  int unbound = 0;
  int& value = setting >= 0 && setting < vo_kelp_KELP_Set.Length() ? vo_kelp_KELP_Set[setting] : unbound;
  auto selected = [&] { return menu[kMenuSelected] == item; };
  const int cx = vo_kelp_jscrw / 2;
  const float fy = static_cast<float>(y);

  // Keep the selection in view, even while the row itself is culled.
  if (selected() && Latch(kLatchRowDragged) == 0) {
    if (y <= kRowEdge) menu[kMenuScrollTarget] += kRowPull;
    if (y >= vo_kelp_jscrh - kRowEdge) menu[kMenuScrollTarget] -= kRowPull;
  }
  if (y < -kRowCullMargin || y > vo_kelp_jscrh + kRowCullMargin) return 0;

  const int x0 = cx - kRowHalfWidth;
  const float fx0 = static_cast<float>(x0);
  vo_kelp_Ink(item % 9 + 1, selected() ? 1.25f : 0.6f);
  vo_kelp_Alpha(selected() ? 0.75f : 0.5f);
  vo_kelp_Rect(fx0, fy - kRowHeight / 2, 2 * kRowHalfWidth, kRowHeight);

  if (vo_kelp_MouseIn(fx0, fy - kRowHeight / 2, 2 * kRowHalfWidth, kRowHeight) &&
      Latch(kLatchRowPointer) == kPressFree) {
    Latch(kLatchRowDragged) = 0;
    if (!selected()) {
      menu[kMenuSelected] = item;
      Latch(kLatchRowPointer) = kPressUsed;
      Latch(kLatchRowPick) = 1;
      vo_kelp_PlaySFX(kSfxMenuMove);
    }
  }

  vo_kelp_SetCol(0, 0, 0, 0.5f);
  vo_kelp_Rect(fx0 + 1, fy - 33, 66, 66);
  vo_kelp_SetCol(255, 255, 255, 1);
  vo_kelp_DrawImg(kImgOptions, fx0 + 33, fy, icon);

  vo_kelp_SetSize(0.5f, 0.5f);
  vo_kelp_Text(fx0 + 4, fy - 44, label, 0, 1);
  vo_kelp_SetSize(1, 1);

  const float fcx = static_cast<float>(cx);
  if (minValue == 0 && maxValue == 1) {
    DrawToggleValue(fcx + 72, fy - 8, value, style);
    const int press = Latch(kLatchRowPointer);
    if (selected() && vo_kelp_MouseIn_Centered(fcx + 72, fy, 220, 62) && Latch(kLatchRowPick) == 0 &&
        (press == kPressFree || press == kPressOnNotch)) {
      Latch(kLatchRowPointer) = kPressUsed;
      Latch(kLatchRowPick) = 1;
      value = 1 - value;
      vo_kelp_PlaySFX(kSfxMenuMove);
    }
  } else if (minValue == 0 && maxValue == kSliderNotches - 1) {
    DrawSlider(cx, fy, value);
    for (int i = 0; i < kSliderNotches && selected(); ++i) {
      const float x = static_cast<float>(cx + kSliderFirstNotch + kSliderPitch * i);
      if (!vo_kelp_MouseIn_Centered(x - 6, fy, kSliderPitch, 46)) continue;
      Latch(kLatchRowPointer) = kPressOnNotch;
      if (value != i) {
        value = i;
        vo_kelp_PlaySFX(kSfxMenuMove);
      }
    }
  }

  if (selected()) {
    // With the latch set neither side is read, so holding both steps once.
    if (Held(kCtlLeft) && Latch(kLatchRowSides) == 0) {
      Latch(kLatchRowSides) = 1;
      value -= 1;
      vo_kelp_PlaySFX(kSfxMenuMove);
    } else if (Held(kCtlRight) && Latch(kLatchRowSides) == 0) {
      Latch(kLatchRowSides) = 1;
      value += 1;
      vo_kelp_PlaySFX(kSfxMenuMove);
    }
    if (value < minValue) value = minValue;
    if (value > maxValue) value = maxValue;
    if (Latch(kLatchRowButtons) == 0 && (Held(kCtlButton1) || Held(kCtlButton1 + 1))) {
      value = value == minValue ? maxValue : minValue;
      vo_kelp_PlaySFX(kSfxMenuConfirm);
      vo_kelp_LockKeys();
      return 1;
    }
  }

  // Only the row numbered 0 answers a press on itself: its first press selected it.
  const float inset = 64;
  if (vo_kelp_MouseIn(inset, fy - kRowHeight / 2, static_cast<float>(vo_kelp_jscrw) - 2 * inset, kRowHeight) &&
      Latch(kLatchRowPointer) == kPressFree && selected() && item == 0) {
    return 1;
  }
  return 0;
}

int vo_kelp_Button(int image, float x, float y, int frame) {
  if (image < 1 || image > kDrawableSlotMax) return 0;
  vo_kelp_DrawImg(image, x, y, frame);
  const Array<float>& style = vo_kelp_KELP_DrawStyle;
  const float w = vo_kelp_KELP_ImgW[image];  // square cells: the width stands for the height too
  return vo_kelp_MouseIn_Centered(x, y, w * style[kStyleSizeX], w * style[kStyleSizeY]) ? 1 : 0;
}

int vo_kelp_Goto(int mode, int gameType) {
  vo_kelp_KELP_GameMode = mode;
  if (gameType >= 0) vo_kelp_KELP_GameType = gameType;
  return 0;
}
