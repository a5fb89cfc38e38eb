// The main menu (game mode 0): glitch overlay, sliding backdrop triangles, the dropping
// title logo, the main list and the difficulty list with the practice row. Immediate
// mode: each function lays out, reads input and queues its drawing in one call; the
// state lives in vo_kelp_KELP_MenuPos. Overlay screens and score boards are not here.
//
// Every action locks all latches (vo_kelp_LockKeys) and needs latch 0 free; latch 0 is
// freed only once no pointer is down and no menu control is held, so each action needs
// a fresh press:
//
//   select held:   no  yes  yes  yes  no   yes
//   latch 0:        0    1    1    1   0     1
//   activates:          x                    x
#include <initializer_list>

#include "framework/controls.h"
#include "framework/draw.h"
#include "framework/globals.h"
#include "framework/identity.h"  // vo_kelp_MyName
#include "framework/screen.h"
#include "framework/sound.h"
#include "framework/text.h"
#include "game/my_game.h"
#include "runtime/error.h"

namespace {

constexpr int kListHeight = 48;      // row spacing and button height of the plain lists
constexpr int kNameListHeight = 40;  // with the name row
constexpr float kListX = 0.25f;      // lists start at a quarter of the screen width
constexpr int kSlideSpeed = 32;      // backdrop pixels per update
constexpr int kLogoDropSpeed = 4;
constexpr int kLogoDropEnd = 140;

enum RowAction { kActStart, kActName, kActOptions, kActCredits, kActQuit };

bool Held(int control) { return vo_kelp_PlayKey(control, kPlayerAll) != 0; }

bool Released(std::initializer_list<int> controls) {
  if (vo_kelp_mdAll != 0) return false;
  for (int c : controls) {
    if (Held(c)) return false;
  }
  return true;
}

bool LatchFree() { return vo_kelp_kdis[c_MyGame::kLatchMenu] == 0; }

int& MenuPos(int slot) { return vo_kelp_KELP_MenuPos[slot]; }

const char* const kDifficultyRows[] = {"Ea5y", "N0rma1", "Har&&&&*$"};

}  // namespace

int c_MyGame::p_TBut(float x, float y, const String& text, int selected, int height) {
  int end = 0;
  if (selected == 0) {
    end = vo_kelp_Text(x, y, text, 0, 1);
  } else if (selected == 1) {
    end = vo_kelp_Text(x, y, String("> ") + text, 0, 1);
  }
  const int box = height - 8;
  return vo_kelp_MouseIn(x, y - static_cast<float>(box / 2), static_cast<float>(end) - x, static_cast<float>(box)) ? 1 : 0;
}

String c_MyGame::PracticeRowText() const {
  const int id = vo_kelp_KELP_MenuPos[kMenuPractice];
  const String name = id >= 0 && id < m_instructions.Length() ? String(m_instructions[id]) : String();
  return String("GOTO ") + String(10 * id) + String(" ' ") + name;
}

int c_MyGame::p_MainMenu() {
  const int W = vo_kelp_jscrw, H = vo_kelp_jscrh;
  vo_kelp_SetCLSCol(0, 0, 128, 1.0f);
  p_AddGlitch();

  const int drop = MenuPos(kMenuLogoDrop);
  if (drop <= kLogoDropEnd - 1) MenuPos(kMenuLogoDrop) = drop + kLogoDropSpeed;
  if (MenuPos(kMenuLogoDrop) > kLogoDropEnd) MenuPos(kMenuLogoDrop) = kLogoDropEnd;
  const int lift = 100 - drop > 0 ? 100 - drop : 0;

  // Practice selection, once per press of left or right. Settings slot 7 takes the value
  // before it wraps; the next update stores the wrapped one.
  Array<int>& latch = vo_kelp_kdis;
  if (Held(kCtlLeft) && latch[kLatchPractice] == 0) {
    latch[kLatchPractice] = 1;
    MenuPos(kMenuPractice) -= 1;
    vo_kelp_PlaySFX(kSfxMenuMove);
  } else if (Held(kCtlRight) && latch[kLatchPractice] == 0) {
    latch[kLatchPractice] = 1;
    MenuPos(kMenuPractice) += 1;
    vo_kelp_PlaySFX(kSfxMenuMove);
  } else if (!Held(kCtlLeft) && !Held(kCtlRight)) {
    latch[kLatchPractice] = 0;
  }
  vo_kelp_KELP_Set[kSetPractice] = MenuPos(kMenuPractice);
  if (MenuPos(kMenuPractice) <= 0) MenuPos(kMenuPractice) = m_gameCount;
  if (MenuPos(kMenuPractice) > m_gameCount) MenuPos(kMenuPractice) = 1;

  if (MenuPos(kMenuPage) == kPageDifficulty) {
    Array<String> rows(4);
    for (int i = 0; i < 3; ++i) rows[i] = String(kDifficultyRows[i]);
    rows[3] = PracticeRowText();
    const int chosen = p_Menu_Basic(rows);
    if (chosen >= 0) {
      vo_kelp_KELP_GameMode = kModeStarting;
      vo_kelp_KELP_GameType = chosen <= kLastDifficultyType ? chosen : MenuPos(kMenuPractice) + kPracticeOffset;
      vo_kelp_GuessControlMethod();
    }
  }

  // The two triangles cover the screen at slide 0 and part to the sides as it grows.
  const int u = -2 * MenuPos(kMenuSlide);
  const float fu = static_cast<float>(u), fw = static_cast<float>(W), fh = static_cast<float>(H);
  vo_kelp_ResetDraw();
  vo_kelp_SetRot(45);
  vo_kelp_SetCol(100, 100, 0, 0.75f);
  vo_kelp_Triangle(fu - 124, -128, fw + fu + 132, fh + 128, fu - 124, fh + 128);
  vo_kelp_SetCol(100, 50, 0, kKeepAlpha);
  vo_kelp_Triangle(-128 - fu, -128, fw + 132 - fu, -128, fw + 132 - fu, fh + 128);
  vo_kelp_ResetDraw();

  if (MenuPos(kMenuPage) == kPageMain) {
    if (vo_kelp_KELP_AllowName == 0) p_Menu_A();
    if (vo_kelp_KELP_AllowName == 1) p_Menu_A_Plus();
    MenuPos(kMenuSlide) -= kSlideSpeed;
  }
  if (MenuPos(kMenuSlide) < 0) MenuPos(kMenuSlide) = 0;
  if (MenuPos(kMenuSlide) > W) MenuPos(kMenuSlide) = W;

  vo_kelp_ResetDraw();
  if (vo_kelp_KELP_Orientation == 0) {
    vo_kelp_SetSize(0.4f, 0.4f);
    vo_kelp_DrawImg(kImgTitleLogo, static_cast<float>(W / 2), static_cast<float>(8 * (16 - lift)), 0);
  } else {
    vo_kelp_SetSize(0.35f, 0.35f);
    vo_kelp_DrawImg(kImgTitleLogo, static_cast<float>(W / 2), static_cast<float>(8 * (20 - lift)), 0);
  }
  vo_kelp_SetSize(1, 1);
  vo_kelp_DrawImg(kImgIcons, static_cast<float>(W - 64), 48, 10);
  // The boards' reference point travels with the right-hand triangle: far off screen
  // while the triangles cover the menu, and on the difficulty page (whose slide step
  // runs before u is taken) at the right edge, so each board shows its inner half.
  m_Draw_ScoreboardSpecific(static_cast<float>(3 * W + u + 64), static_cast<float>(H - 190), 0, 0);
  return 0;
}

int c_MyGame::p_Menu_A() {
  const int H = vo_kelp_jscrh;
  vo_kelp_ResetDraw();
  const String rows[] = {String("Start Game"), String("Options"), String("Credits"), String("Quit")};
  const int actions[] = {kActStart, kActOptions, kActCredits, kActQuit};
  const bool quit = vo_kelp_HasQuit == 1;
  return MainList(rows, actions, quit ? 4 : 3, static_cast<float>(quit ? H - 192 : H - 144), kListHeight);
}

int c_MyGame::p_Menu_A_Plus() {
  const int H = vo_kelp_jscrh;
  vo_kelp_ResetDraw();
  vo_kelp_SetSize(0.75f, 0.75f);
  const String rows[] = {String("Start Game"), String("Name - ") + vo_kelp_MyName(), String("Options"),
                         String("Credits"), String("Quit")};
  const int actions[] = {kActStart, kActName, kActOptions, kActCredits, kActQuit};
  const bool quit = vo_kelp_HasQuit == 1;
  return MainList(rows, actions, quit ? 5 : 4, static_cast<float>(quit ? H - 200 : H - 160), kNameListHeight);
}

int c_MyGame::MainList(const String* rows, const int* actions, int count, float firstY, int spacing) {
  const float x = static_cast<float>(vo_kelp_jscrw) * kListX;
  int& selected = MenuPos(kMenuMainRow);
  bool hit[5] = {};
  bool request[5] = {};
  for (int i = 0; i < count; ++i) {
    hit[i] = p_TBut(x, firstY + static_cast<float>(spacing * i), rows[i], selected == i ? 1 : 0, spacing) != 0;
  }

  // A press on another row only selects it; a press on the selected row asks for it.
  for (int i = 0; i < count; ++i) {
    if (!hit[i]) continue;
    if (i != selected) {
      if (LatchFree()) {
        selected = i;
        vo_kelp_LockKeys();
        vo_kelp_PlaySFX(kSfxMenuMove);
      }
    } else {
      request[i] = true;
    }
  }

  if (Held(kCtlUp) && selected > 0 && LatchFree()) {
    selected -= 1;
    vo_kelp_LockKeys();
    vo_kelp_PlaySFX(kSfxMenuMove);
  }
  if (Held(kCtlDown) && selected < count - 1 && LatchFree()) {
    selected += 1;
    vo_kelp_LockKeys();
    vo_kelp_PlaySFX(kSfxMenuMove);
  }
  if (Held(kCtlButton1) && selected >= 0 && selected < count) request[selected] = true;

  if (Released({kCtlUp, kCtlDown, kCtlButton1, kCtlButton1 + 1})) vo_kelp_kdis[kLatchMenu] = 0;

  for (int i = 0; i < count; ++i) {
    if (!request[i] || !LatchFree()) continue;
    vo_kelp_LockKeys();
    vo_kelp_PlaySFX(kSfxMenuConfirm);
    switch (actions[i]) {
      case kActStart: MenuPos(kMenuPage) = kPageDifficulty; break;
      case kActName:
        vo_kelp_KELP_OptCred = kOverlayName;
        MenuPos(kMenuOverlayScroll) = 0;
        break;
      case kActOptions:
        vo_kelp_KELP_OptCred = kOverlayOptions;
        MenuPos(kMenuOverlayScroll) = 128;
        break;
      case kActCredits: vo_kelp_KELP_OptCred = kOverlayCredits; break;
      case kActQuit: voError(String());
    }
  }
  return 0;
}

int c_MyGame::p_Menu_Basic(const Array<String>& items) {
  const int W = vo_kelp_jscrw, H = vo_kelp_jscrh;
  const int n = items.Length();
  MenuPos(kMenuSlide) += kSlideSpeed;
  vo_kelp_ResetDraw();
  MenuPos(kMenuGameTypes) = m_gameCount + kPracticeOffset;

  int& selected = MenuPos(kMenuDifficultyRow);
  int result = -1;
  const float x = static_cast<float>(W) * kListX;
  for (int j = 1; j <= n; ++j) {
    const float y = static_cast<float>(H - kListHeight * n + kListHeight * (j - 1));
    const bool isSelected = selected == j - 1;
    const bool hit = p_TBut(x, y, items[j - 1], isSelected ? 1 : 0, kListHeight) != 0;
    if (isSelected && (Held(kCtlButton1) || hit) && LatchFree()) {
      vo_kelp_PlaySFX(kSfxMenuConfirm);
      result = j;
      vo_kelp_LockKeys();
    }
    if (!isSelected && hit && LatchFree()) {
      selected = j - 1;
      vo_kelp_PlaySFX(kSfxMenuMove);
      vo_kelp_LockKeys();
    }
  }

  if (Held(kCtlUp) && LatchFree()) {
    selected -= 1;
    vo_kelp_LockKeys();
    vo_kelp_PlaySFX(kSfxMenuMove);
  }
  if (Held(kCtlDown) && LatchFree()) {
    selected += 1;
    vo_kelp_LockKeys();
    vo_kelp_PlaySFX(kSfxMenuMove);
  }
  if (selected < 0) selected = n - 1;
  if (selected >= n) selected = 0;

  vo_kelp_ResetDraw();
  vo_kelp_Alpha(0.75f);
  vo_kelp_DrawImg(kImgIcons, 64, 64, 11);
  const Array<float>& style = vo_kelp_KELP_DrawStyle;
  const float iconW = vo_kelp_KELP_ImgW[kImgIcons];
  const bool back = vo_kelp_MouseIn_Centered(64, 64, iconW * style[kStyleSizeX], iconW * style[kStyleSizeY]) ||
                    Held(kCtlButton1 + 1) || Held(kCtlButton1 + 2) || Held(kCtlMenu);
  if (back && LatchFree()) {
    vo_kelp_LockKeys();
    MenuPos(kMenuPage) = kPageMain;
    vo_kelp_PlaySFX(kSfxMenuConfirm);
  }

  if (Released({kCtlUp, kCtlDown, kCtlButton1, kCtlButton1 + 1, kCtlButton1 + 2, kCtlMenu})) {
    vo_kelp_kdis[kLatchMenu] = 0;
  }
  return result;
}
