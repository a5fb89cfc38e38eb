// "Get Gems" (id 5): walk an 11 x 7 field in the middle of the screen and pick up every
// gem without stepping on a ghost. No two items touch side by side or one above the
// other, and the start cell is always empty. The gems are counted while drawing, so the
// win comes in the update after the last gem is picked up.
#include "game/microgames/microgame.h"

using namespace micro;

namespace {

constexpr int kFieldW = 11;
constexpr int kFieldH = 7;
constexpr int kStartX = 5;
constexpr int kStartY = 3;
constexpr float kEmpty = 0;
constexpr float kGem = 1;
constexpr float kHazard = 2;
// A full field can leave no acceptable cell for the next item; after this many draws
// for one item the placement starts over on a clear field.
constexpr int kDrawsPerItem = 5000;

constexpr int kFramePlayer = 1;
constexpr int kFrameGem = 6;
constexpr int kFrameHazard = 10;
constexpr int kSfxGem = 6;
constexpr int kSfxStep = 2;

bool InField(int x, int y) { return x >= 0 && x < kFieldW && y >= 0 && y < kFieldH; }
float FieldAt(int x, int y) { return InField(x, y) ? GridAt(x, y) : kEmpty; }

bool Acceptable(int x, int y) {
  if (x == kStartX && y == kStartY) return false;
  return FieldAt(x, y) == kEmpty && FieldAt(x - 1, y) == kEmpty && FieldAt(x + 1, y) == kEmpty &&
         FieldAt(x, y - 1) == kEmpty && FieldAt(x, y + 1) == kEmpty;
}

void ClearField() {
  for (int y = 0; y < kFieldH; ++y) {
    for (int x = 0; x < kFieldW; ++x) SetGrid(x, y, kEmpty);
  }
}

// Items 0..g are gems, the rest up to 3 x difficulty + g are hazards.
void PlaceItems(int difficulty) {
  const int gems = 2 + 2 * difficulty;  // 4, 6 or 8: g + 1 gems in all
  const int last = 3 * difficulty + gems;
  for (;;) {
    ClearField();
    bool placed = true;
    for (int i = 0; i <= last && placed; ++i) {
      placed = false;
      for (int draw = 0; draw < kDrawsPerItem; ++draw) {
        const int x = static_cast<int>(10.99f * Fresh());
        const int y = static_cast<int>(6.99f * Fresh());
        if (Acceptable(x, y)) {
          SetGrid(x, y, i <= gems ? kGem : kHazard);
          placed = true;
          break;
        }
      }
    }
    if (placed) return;
  }
}

}  // namespace

int c_MyGame::p_Game_Gems() {
  float& col = Plr(kSlotPlayerX);
  float& row = Plr(kSlotPlayerY);
  if (BeginMicrogame()) {
    PlaceItems(Trunc(Difficulty()));
    col = kStartX;
    row = kStartY;
  }

  // The field is centred: its cell (x, y) is screen cell (W/64 - 5 + x, H/64 - 3 + y).
  const int left = ScreenW() / 64 - kStartX;
  const int top = ScreenH() / 64 - kStartY;
  int gems = 0;
  for (int y = 0; y < kFieldH; ++y) {
    for (int x = 0; x < kFieldW; ++x) {
      const float v = GridAt(x, y);
      if (v == kGem) {
        p_CPC(left + x, top + y, kFrameGem);
        ++gems;
      } else if (v == kHazard) {
        p_CPC(left + x, top + y, kFrameHazard);
      }
    }
  }
  if (gems == 0) p_Win();

  const int px = Trunc(col), py = Trunc(row);
  if (GridAt(px, py) == kGem) {
    SetGrid(px, py, kEmpty);
    vo_kelp_PlaySFX(kSfxGem);
  } else if (GridAt(px, py) == kHazard && Playing()) {
    p_Kill();
  }

  p_CPC(left + px, top + py, kFramePlayer);

  if (!Playing()) return 0;
  struct Move {
    int control;
    int dx, dy;
  };
  static constexpr Move kMoves[] = {{kCtlUp, 0, -1}, {kCtlRight, 1, 0}, {kCtlDown, 0, 1}, {kCtlLeft, -1, 0}};
  for (const Move& m : kMoves) {
    if (!Repeats(m.control)) continue;
    col += static_cast<float>(m.dx);
    row += static_cast<float>(m.dy);
    vo_kelp_PlaySFX(kSfxStep);
  }
  if (col < 0) col = 0;
  if (col > kFieldW - 1) col = kFieldW - 1;
  if (row < 0) row = 0;
  if (row > kFieldH - 1) row = kFieldH - 1;
  return 0;
}
