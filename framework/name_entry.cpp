// The name-entry screen: layout, input and drawing of one update, in that order, on the
// shared menu backdrop. Saving and the score submission it asks for are elsewhere.
//
// A held direction changes the letter at once, then repeats faster and faster
// (update of the hold: change):
//
//   update   0 ....... 30 ..... 45 . 47 . 49 . 51 ...
//   change   x         x        x    x    x    x
//
// Every other action (box left/right, delete, advance, finish) needs kdis slot 0 free,
// which it is only once all the screen's controls are released.
#include "framework/name_entry.h"

#include "framework/controls.h"
#include "framework/draw.h"
#include "framework/globals.h"
#include "framework/identity.h"       // kNameShown
#include "framework/menu_backdrop.h"
#include "framework/save.h"           // vo_kelp_Save
#include "framework/screen.h"         // vo_kelp_ResetDraw
#include "framework/sound.h"
#include "framework/text.h"
#include "app/app.h"                 // vo_app_Millisecs

namespace {

constexpr int kEnterKey = 13;
constexpr int kSfxMove = 98;
constexpr int kSfxConfirm = 99;
constexpr int kLastBox = kNameShown - 1;

// Box j is a 30 x 30 square whose centre stands at (W/2 - 192 + 32 j, H/2), 8 higher
// when selected; its character is drawn 8 right and 8 up of that point.
constexpr int kBoxPitch = 32;
constexpr int kBoxLeft = 192;
constexpr int kBoxLift = 8;
constexpr float kBoxHalf = 16, kBoxSide = 30;
constexpr float kGlyphShift = 8;
constexpr float kArrowDistance = 60;          // ">" above, "<" below, both turned 90 degrees
constexpr float kArrowHitW = 64, kArrowHitH = 40, kArrowHitShift = 8;

// The finish icon in the top-left corner.
constexpr int kImgIcons = 90;
constexpr int kFinishFrame = 11;
constexpr float kFinishX = 48, kFinishY = 38, kFinishSize = 0.75f, kFinishHit = 128;
constexpr int kMethodBlinkMs = 2000;          // pad glyph for the first half, keys for the second

// Controls whose release frees kdis slot 0.
constexpr int kScreenControls[] = {kCtlButton1, kCtlButton1 + 1, kCtlButton1 + 2, kCtlButton1 + 3,
                                   kCtlMenu,    kCtlUp,          kCtlLeft,        kCtlRight,
                                   kCtlDown};

bool Held(int control) { return vo_kelp_PlayKey(control, kPlayerAll) != 0; }
bool PointerDown() { return vo_kelp_mdAll > 0; }
// Enter read the way the controls read button 1's keys, held or tapped within this
// update: a raw key-down test misses a tap that came and went before the update, which
// would then advance instead of finishing.
bool EnterHeld() { return vo_kelp__Held(kEnterKey); }

}  // namespace

namespace kelp {

int NextNameCode(int code) {
  if (code == kCodeSpace || code == kCodeTilde) return kCodeA;
  if (code == kCodeGreater) return kCodeSpace;
  return code + 1;
}

int PreviousNameCode(int code) {
  if (code == kCodeSpace) return kCodeNine;
  if (code == kCodeBang) return kCodeTilde;
  if (code == kCodeAt) return kCodeSpace;
  return code - 1;
}

}  // namespace kelp

int vo_kelp_EnterName() {
  const int W = vo_kelp_jscrw, H = vo_kelp_jscrh;
  const int ms = vo_app_Millisecs();
  Array<int>& latch = vo_kelp_kdis;
  Array<int>& code = vo_kelp_KELP_Username;
  int& sel = vo_kelp_KELP_MenuPos[kMenuNameBox];
  // The slot is shared with the options screen's scroll; whoever opens this screen sets
  // it, but a stray value must not index past the name.
  if (sel < 0 || sel > kLastBox) sel = 0;

  vo_kelp__MenuBackdrop(ms);

  bool anyHeld = false;
  for (int c : kScreenControls) anyHeld = anyHeld || Held(c);
  if (!anyHeld) latch[kLatchNameKeys] = 0;

  vo_kelp_SetSize(1.25f, kSameAsX);
  vo_kelp_Text(static_cast<float>(W / 2), static_cast<float>(H / 2 - 128), String("Enter Your Name"), 1, 1);

  // ---- the boxes, with the pointer's choice of box and its presses on the arrows ----
  bool pointerUp = false, pointerDown = false;
  for (int j = 0; j <= kLastBox; ++j) {
    const bool selected = j == sel;
    const float x = static_cast<float>(W / 2 - kBoxLeft + kBoxPitch * j);
    const float y = static_cast<float>(H / 2 - (selected ? kBoxLift : 0));
    if (selected) {
      vo_kelp_SetCol(100, 200, 100, 0.75f);
    } else {
      vo_kelp_SetCol(180, 100, 0, 0.5f);
    }
    vo_kelp_SetSize(1, kSameAsX);
    vo_kelp_Rect(x - kBoxHalf, y - kBoxHalf, kBoxSide, kBoxSide);
    if (PointerDown() && vo_kelp_MouseIn(x - kBoxHalf, y - kBoxHalf, kBoxSide, kBoxSide)) sel = j;

    vo_kelp_SetCol(255, 255, 255, 1);
    vo_kelp_SetSize(1, kSameAsX);
    const int font = vo_kelp_KELP_Font;
    if (font >= 1 && font <= kDrawableSlotMax) {
      const int k = code[j];
      vo_kelp_DrawImg(font, x + kGlyphShift, y - kGlyphShift, k >= kFontFrames ? 0 : k);
    }

    if (j == sel) {
      vo_kelp_SetRot(90);
      vo_kelp_Text(x, y - kArrowDistance, String(">"), 1, 1);
      vo_kelp_Text(x, y + kArrowDistance, String("<"), 1, 1);
      const bool free = latch[kLatchNameKeys] == 0 && PointerDown();
      if (free && vo_kelp_MouseIn_Centered(x - kArrowHitShift, y - kArrowDistance, kArrowHitW, kArrowHitH)) {
        pointerUp = true;
      }
      if (free && vo_kelp_MouseIn_Centered(x - kArrowHitShift, y + kArrowDistance, kArrowHitW, kArrowHitH)) {
        pointerDown = true;
      }
      vo_kelp_SetRot(0);
    }
  }

  // ---- cycling the selected box's character, with its auto-repeat ----
  int& countdown = latch[kLatchNameRepeat];
  int& interval = latch[kLatchNameInterval];
  countdown = countdown - 1 > 0 ? countdown - 1 : 0;
  const bool down = Held(kCtlDown) || pointerDown;
  const bool up = Held(kCtlUp) || pointerUp;
  if (!down && !up) {
    countdown = 0;
    interval = kNameRepeatFirst;
  } else if (countdown == 0) {
    code[sel] = down ? kelp::PreviousNameCode(code[sel]) : kelp::NextNameCode(code[sel]);
    countdown = interval;
    interval = interval - kNameRepeatStep < kNameRepeatFastest ? kNameRepeatFastest : interval - kNameRepeatStep;
    vo_kelp_PlaySFX(kSfxMove);
  }

  // ---- box movement and editing, one per press ----
  auto act = [&]() {
    latch[kLatchNameKeys] = 1;
    vo_kelp_PlaySFX(kSfxMove);
  };
  const bool left = Held(kCtlLeft), right = Held(kCtlRight);
  if (latch[kLatchNameKeys] == 0 && left) {
    sel -= 1;
    act();
  } else if (latch[kLatchNameKeys] == 0 && right) {
    sel += 1;
    act();
  }
  if (latch[kLatchNameKeys] == 0 && Held(kCtlButton1 + 1) && !left && !right) {
    code[sel] = kCodeSpace;
    sel = sel - 1 < 0 ? 0 : sel - 1;
    act();
  }
  // Enter is one of button 1's keys, but it finishes instead (below).
  if (latch[kLatchNameKeys] == 0 && Held(kCtlButton1) && !EnterHeld()) {
    const int copied = code[sel];
    sel = sel + 1 > kLastBox ? kLastBox : sel + 1;
    if (code[sel] == kCodeSpace) code[sel] = copied;  // a new letter starts as the one before
    act();
  }
  if (sel < 0) sel = kLastBox;
  if (sel > kLastBox) sel = 0;

  // ---- the finish icon, with the button glyph alternating between pad and keys ----
  vo_kelp_SetSize(kFinishSize, kSameAsX);
  vo_kelp_DrawImg(kImgIcons, kFinishX, kFinishY, kFinishFrame);
  const bool finishHit = PointerDown() && vo_kelp_MouseIn_Centered(kFinishX, kFinishY, kFinishHit * kFinishSize,
                                                                   kFinishHit * kFinishSize);
  vo_kelp_KeyPadMouse = ms % kMethodBlinkMs < kMethodBlinkMs / 2 ? kMethodPad : kMethodKeyboard;
  vo_kelp_SetSize(0.5f, kSameAsX);
  vo_kelp_Text(kFinishX, 84, String("Finish"), 1, 1);
  const char16_t buttonFour[] = {static_cast<char16_t>(kTextEscape), u'I'};
  vo_kelp_Text(kFinishX, 66, String(buttonFour, 2), 1, 1);

  // ---- finishing: there is no cancel, the menu button keeps the edits too ----
  const bool finish = Held(kCtlButton1 + 3) || Held(kCtlMenu) || EnterHeld() || finishHit;
  if (latch[kLatchNameKeys] == 0 && finish) {
    vo_kelp_KELP_ForceSend = 1;
    vo_kelp_KELP_OptCred = 0;
    vo_kelp_PlaySFX(kSfxConfirm);
    vo_kelp_LockKeys();
    vo_kelp_Save();
  }
  return 0;
}
