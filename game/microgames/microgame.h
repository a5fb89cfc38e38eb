// Small helpers shared by the microgame files: named access to the working record, the
// grid and the object pool, the contract's opening steps, the key-repeat test and the
// sprite calls at pixel positions. Nothing here keeps state of its own.
#pragma once

#include "framework/controls.h"
#include "runtime/convert.h"  // voTruncToInt
#include "framework/draw.h"
#include "framework/particles.h"  // kPlrScore, kPlrAwards
#include "framework/globals.h"
#include "framework/random.h"
#include "framework/screen.h"   // vo_kelp_ResetDraw
#include "framework/sound.h"
#include "game/my_game.h"
#include "runtime/random.h"     // vo_random_Rnd: one draw in [0, 1)

namespace micro {

using G = c_MyGame;

// The grid is read as 32 columns per row; every microgame field fits in it.
inline constexpr int kGridColumns = 32;
inline constexpr int kGridRows = 256;  // far more than any field needs; guards indices
inline constexpr int kRecordFloats = 10;
inline constexpr int kRecords = 101;   // object records a microgame searches for a free one
inline constexpr int kCell = 32;       // pixels per grid cell

inline float& Plr(int slot) { return vo_kelp_plr[slot]; }
inline float& Obj(int index) { return vo_kelp_obj[index]; }
inline float& Rec(int record, int field) { return vo_kelp_obj[kRecordFloats * record + field]; }

inline bool InGrid(int x, int y) { return x >= 0 && x < kGridColumns && y >= 0 && y < kGridRows; }
// Cell (x, y) of the grid; cells outside it read 0 and ignore writes.
inline float GridAt(int x, int y) { return InGrid(x, y) ? vo_kelp_grid[kGridColumns * y + x] : 0.0f; }
inline void SetGrid(int x, int y, float v) {
  if (InGrid(x, y)) vo_kelp_grid[kGridColumns * y + x] = v;
}

inline int Trunc(float v) { return voTruncToInt(v); }
inline int ScreenW() { return vo_kelp_jscrw; }
inline int ScreenH() { return vo_kelp_jscrh; }
inline int Columns() { return vo_kelp_jscrw / kCell; }
inline int Rows() { return vo_kelp_jscrh / kCell; }

inline float Difficulty() { return Plr(G::kSlotDifficulty); }
inline float Speed() { return Plr(G::kSlotSpeed); }
inline float Timer() { return Plr(G::kSlotTimer); }
inline bool Playing() { return Plr(G::kSlotState) == G::kStagePlaying; }
inline float Fresh() { return vo_random_Rnd(); }

// The first two steps of every microgame: a clean draw style, the generator reseeded from
// the clock, and, in the first update after a switch, the scene marked as set up.
// Returns true in that update: the caller then builds its scene.
inline bool BeginMicrogame() {
  vo_kelp_ResetDraw();
  vo_kelp_SeedRnd(kClockSeed);
  if (Plr(G::kSlotSetup) != G::kSetupPending) return false;
  Plr(G::kSlotSetup) = G::kSetupDone;
  Plr(G::kSlotState) = G::kStagePlaying;
  return true;
}

// The key-repeat counter of a control (kept by the sequencer before the microgame runs):
// it equals the period on the first update of a press and every period updates after.
inline int Counter(int control) { return vo_kelp_kdis[control]; }
inline bool Repeats(int control, int at = G::kRepeatPeriod) { return Counter(control) == at; }
// A control held right now, by any control block.
inline bool Held(int control) { return vo_kelp_PlayKey(control, kPlayerAll) != 0; }

// A sprite of the game's sheet at a pixel position, at scale 1.
inline void Sprite(c_MyGame* g, float x, float y, int frame) {
  vo_kelp_SetSize(1, 1);
  g->p_DrawGlitch(G::kImgSprites, x, y, frame);
}
// A sprite at a fractional cell, truncated toward zero as every microgame draws.
inline void Cell(c_MyGame* g, float x, float y, int frame) { g->p_CPC(Trunc(x), Trunc(y), frame); }

// The index of the first free record (first float 0) among the first kRecords, or -1.
inline int FreeRecord() {
  for (int k = 0; k < kRecords; ++k) {
    if (Rec(k, 0) == 0) return k;
  }
  return -1;
}

}  // namespace micro
