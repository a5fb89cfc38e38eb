// The microgame sequencer: starting a game, the shuffle bag, the striped introduction
// of each microgame, the stage timer with its time bonus, the growing difficulty and the
// key-repeat counters the microgames read. The microgames themselves are
// game/microgames/*.cpp; the glitch overlay is game/glitch.cpp.
//
// A stage, update by update:
//
//   wipe runs (slot 75 < limit)  the previous microgame keeps running, frozen; no timer
//   wipe reaches its limit       switch: next microgame, set-up pending, timer = limit
//   playing (state 0)            timer - 1 per update; below 0 the stage is lost
//   won (state 1)                timer - 15 and 3 points per update while timer >= 0,
//                                then the next introduction starts
//   lost (state 2)               the game-over sequence starts
#include <functional>

#include "audio/sound.h"          // vo_audio_StopMusic
#include "framework/controls.h"
#include "runtime/convert.h"      // voTruncToInt
#include "framework/draw.h"
#include "framework/globals.h"
#include "framework/particles.h"  // kPlrScore, kPlrAwards
#include "framework/pools.h"
#include "framework/random.h"
#include "framework/scores.h"     // vo_kelp_ShowScores
#include "framework/screen.h"
#include "framework/sound.h"
#include "framework/stars.h"
#include "framework/text.h"
#include "game/my_game.h"

#include "game/assets.h"  // kGameTune
#include "runtime/random.h"

namespace {

constexpr int kWipeStart = -128;
constexpr int kWipeMargin = 256;      // a wipe ends this far beyond the screen's side
constexpr int kWipeSteps = 24;        // updates per screen side
constexpr int kBandHeight = 16;
constexpr float kBandOverlap = 17;    // bands overlap their neighbours by one pixel
constexpr int kTextLeaveSpeed = 10;   // the instruction slides up this fast after a wipe
constexpr float kTextGone = -256;
constexpr float kFirstColour[3] = {0, 0, 128};
constexpr float kColourStep = 90;     // background components are 0 or 90
constexpr int kRepeatControls[] = {kCtlLeft, kCtlRight, kCtlUp, kCtlDown, kCtlButton1};

template <class T>
void ClearAll(Array<T>& a) {
  ClearElements(a, a.Length());
}

float& Plr(int slot) { return vo_kelp_plr[slot]; }

int Clamp255(float v) {
  const int i = voTruncToInt(v);
  return i < 0 ? 0 : (i > 255 ? 255 : i);
}

}  // namespace

void c_MyGame::ClearPlayfield() {
  ClearAll(vo_kelp_grid);
  ClearAll(vo_kelp_plr);
  ClearAll(vo_kelp_obj);
  ClearAll(vo_kelp_part);
  vo_kelp_ResetStars();
  vo_kelp_KELP_EndofGame = 0;
  vo_kelp_KELP_EndReason = 0;
}

int c_MyGame::p_GotoGame() {
  ClearPlayfield();

  Plr(kPlrScore) = 0;
  Plr(kSlotSpeed) = 1.0f;
  for (int c = 0; c < 3; ++c) Plr(kSlotColour + c) = Plr(kSlotNextColour + c) = kFirstColour[c];
  Plr(kSlotTimer) = kFirstTimeLimit;
  Plr(kSlotNextLimit) = kFirstTimeLimit;

  p_NewBag();
  Plr(kSlotNextGame) = static_cast<float>(p_NextGame());
  p_NewGamePlz();
  vo_kelp_PlayTune(String(kGameTune), 1);
  vo_kelp_KELP_GameMode = kModePlaying;
  return 0;
}

// Each of the 14 positions is swapped with a position drawn from the whole bag (not a
// Fisher-Yates shuffle); every id still appears exactly once per bag.
int c_MyGame::p_NewBag() {
  vo_kelp_SeedRnd(kClockSeed);
  const int type = vo_kelp_KELP_GameType;
  for (int i = 1; i <= m_gameCount; ++i) m_bag[i] = type <= kLastDifficultyType ? i : type - kPracticeOffset;
  for (int i = 1; i <= m_gameCount; ++i) {
    const int j = vo_kelp_Rand(1, static_cast<float>(m_gameCount));
    const int t = m_bag[i];
    m_bag[i] = m_bag[j];
    m_bag[j] = t;
  }
  m_bagPos = 0;
  return 0;
}

int c_MyGame::p_NextGame() {
  int pos = m_bagPos + 1;
  if (pos > m_gameCount) {
    p_NewBag();
    pos = 1;
  }
  m_bagPos = pos;
  return m_bag[pos];
}

int c_MyGame::p_NewGamePlz() {
  vo_kelp_SeedRnd(kClockSeed);
  const int next = static_cast<int>(Plr(kSlotNextGame));
  m_instruction = next >= 0 && next < m_instructions.Length() ? String(m_instructions[next]) : String();

  Plr(kSlotWipeKind) = static_cast<float>(vo_kelp_Rand(1, 2));
  Plr(kSlotWipe) = kWipeStart;

  // Black or one dark primary, never the colour shown now, so every wipe is visible.
  float rgb[3];
  for (;;) {
    for (float& c : rgb) c = static_cast<float>(static_cast<int>(vo_random_Rnd() * 1.99f)) * kColourStep;
    const bool same = rgb[0] == Plr(kSlotColour) && rgb[1] == Plr(kSlotColour + 1) && rgb[2] == Plr(kSlotColour + 2);
    if (!same && rgb[0] + rgb[1] + rgb[2] < 100) break;
  }
  for (int c = 0; c < 3; ++c) Plr(kSlotNextColour + c) = rgb[c];
  return 0;
}

int c_MyGame::p_Win(int points) {
  if (Plr(kSlotState) != kStagePlaying) return 0;
  Plr(kSlotState) = kStageWon;
  vo_kelp_PlaySFX(kSfxWon);
  if (points > 0) {
    Plr(kPlrScore) += static_cast<float>(points);
    Plr(kPlrAwards) += 1;
    Plr(kSlotTimer) = -1;  // ends the stage in this update, without a time bonus
  }
  return 0;
}

int c_MyGame::p_Kill() {
  if (Plr(kSlotState) != kStagePlaying) return 0;
  vo_audio_StopMusic();
  vo_kelp_KELP_MusicPlaying = 0;
  Plr(kSlotState) = kStageLost;
  vo_kelp_PlaySFX(kSfxLost);
  return 0;
}

int c_MyGame::p_CPC(int x, int y, int frame) {
  vo_kelp_SetSize(1, 1);
  p_DrawGlitch(kImgSprites, static_cast<float>(32 * x), static_cast<float>(32 * y), frame);
  return 0;
}

int c_MyGame::p_Game_Skel() {
  vo_kelp_ResetDraw();
  vo_kelp_SeedRnd(kClockSeed);
  if (Plr(kSlotSetup) == kSetupPending) {
    Plr(kSlotSetup) = kSetupDone;
    Plr(kSlotState) = kStagePlaying;
  }
  return 0;
}

void c_MyGame::RunMicrogame(int id) {
  if (id < 1 || id > kMicrogames) {
    p_Game_Skel();
    return;
  }
  std::invoke(kMicrogameTable[id].play, this);
}

// Per control, before the microgame runs (period 8):
//
//   held:     no  yes yes yes ... yes yes yes  no
//   counter:   0    8   7   6 ...   1   8   7   0
void c_MyGame::UpdateRepeatCounters() {
  Array<int>& counter = vo_kelp_kdis;
  for (int control : kRepeatControls) {
    if (vo_kelp_PlayKey(control, kPlayerAll) == 0) {
      counter[control] = 0;
    } else if (counter[control] == 0) {
      counter[control] = m_repeatDelay;
    } else if (--counter[control] <= 0) {
      counter[control] = m_repeatDelay;
    }
  }
  m_repeatDelay = kRepeatPeriod;
}

void c_MyGame::SwitchStage() {
  const int type = vo_kelp_KELP_GameType;
  const bool practice = type > kLastDifficultyType;
  Plr(kSlotWipe) = kNoWipe;
  Plr(kSlotWipeKind) = 0;

  if (practice) {
    // Practice runs through the three difficulties in turn: 1, 2, 3, 1, ...
    int cycle = static_cast<int>(Plr(kSlotPracticeCycle)) + 1;
    if (cycle > 3) cycle = 1;
    Plr(kSlotPracticeCycle) = static_cast<float>(cycle);
    Plr(kSlotDifficulty) = static_cast<float>(cycle);
  } else {
    Plr(kSlotDifficulty) = static_cast<float>(type);
  }

  vo_kelp_ResetGrid();
  vo_kelp_ResetObjs();
  for (int i = 0; i <= kScratchLowEnd; ++i) Plr(i) = 0;
  for (int i = kScratchHighBegin; i <= kScratchHighEnd; ++i) Plr(i) = 0;

  Plr(kSlotTimer) = Plr(kSlotNextLimit);
  float limit = Plr(kSlotNextLimit);
  if (practice) {
    limit -= 15;
    if (type == kTypeFindTheGem) limit -= 30;  // and no floor: its stages run out
  } else {
    limit -= static_cast<float>(5 * type);
  }
  if (type != kTypeFindTheGem && limit < kTimeFloor) limit = kTimeFloor;
  Plr(kSlotNextLimit) = limit;

  Plr(kSlotGame) = Plr(kSlotNextGame);
  Plr(kSlotNextGame) = static_cast<float>(p_NextGame());
  Plr(kSlotSpeed) += type == kTypeKeepUp ? 0.06f : 0.01f;
  Plr(kSlotSetup) = kSetupPending;

  Array<float>& style = vo_kelp_KELP_DrawStyle;
  for (int c = 0; c < 3; ++c) {
    Plr(kSlotColour + c) = Plr(kSlotNextColour + c);
    style[kStyleBgRed + c] = Plr(kSlotColour + c);  // shown at once, no fade
  }
}

// Alternate bands grow from the two opposite sides and meet in the middle.
void c_MyGame::DrawWipe(int limit) {
  const float pos = Plr(kSlotWipe);
  if (static_cast<float>(limit) > pos) {
    const int W = vo_kelp_jscrw, H = vo_kelp_jscrh;
    const int kind = static_cast<int>(Plr(kSlotWipeKind));
    if (kind == 1) {
      for (int y0 = kWipeStart; y0 <= H + 128; y0 += kBandHeight) {
        const int band = y0 / kBandHeight;
        const float y = static_cast<float>(y0) - 0.5f;
        if (band % 2 == 0) {
          vo_kelp_Rect(-128, y, pos, kBandOverlap);
        } else if (band > 0) {
          vo_kelp_Rect(static_cast<float>(W + 128) - pos, y, pos, kBandOverlap);
        }
      }
    } else if (kind == 2) {
      for (int x0 = kWipeStart; x0 <= W + 128; x0 += kBandHeight) {
        const int band = x0 / kBandHeight;
        const float x = static_cast<float>(x0) - 0.5f;
        if (band % 2 == 0) {
          vo_kelp_Rect(x, -128, kBandOverlap, pos);
        } else if (band > 0) {
          vo_kelp_Rect(x, static_cast<float>(H + 128) - pos, kBandOverlap, pos);
        }
      }
    }
    Plr(kSlotTextY) = static_cast<float>(H / 2);
  }
}

void c_MyGame::StageLogic(bool& finished) {
  if (Plr(kSlotWipe) != kNoWipe) return;
  switch (static_cast<int>(Plr(kSlotState))) {
    case kStagePlaying:
      Plr(kSlotTimer) -= 1;
      if (Plr(kSlotTimer) < 0) p_Kill();  // out of time
      break;
    case kStageWon:
      // The bonus is paid one step per update: a timer of T >= 0 gives 3 (T / 15 + 1).
      if (Plr(kSlotTimer) >= 0) {
        Plr(kSlotTimer) -= kBonusStep;
        Plr(kPlrScore) += kBonusPoints;
        Plr(kPlrAwards) += 1;
      }
      if (Plr(kSlotTimer) < 0) finished = true;
      break;
    case kStageLost:
      if (vo_kelp_KELP_EndofGame == 0) {
        vo_kelp_KELP_EndofGame = 1;
        vo_kelp_KELP_EndReason = 0;
      }
      break;
    default: break;
  }
}

int c_MyGame::p_Game_Loop() {
  const int W = vo_kelp_jscrw, H = vo_kelp_jscrh;
  vo_kelp_SetCLSCol(Clamp255(Plr(kSlotColour)), Clamp255(Plr(kSlotColour + 1)), Clamp255(Plr(kSlotColour + 2)), 1.0f);
  p_AddGlitch();
  UpdateRepeatCounters();

  const int kind = static_cast<int>(Plr(kSlotWipeKind));
  int limit, step;
  if (kind == 2) {
    step = H / kWipeSteps;
    limit = H + kWipeMargin;
  } else {
    limit = W + kWipeMargin;
    step = kind == 1 ? W / kWipeSteps : H / kWipeSteps;
  }
  Plr(kSlotWipe) += static_cast<float>(step);
  if (Plr(kSlotWipe) > kNoWipe) {
    Plr(kSlotWipe) = kNoWipe;
  } else if (Plr(kSlotWipe) < kNoWipe && Plr(kSlotWipe) >= static_cast<float>(limit)) {
    SwitchStage();
  }

  vo_kelp_SetCol(Plr(kSlotNextColour), Plr(kSlotNextColour + 1), Plr(kSlotNextColour + 2), kKeepAlpha);
  DrawWipe(limit);

  RunMicrogame(static_cast<int>(Plr(kSlotGame)));

  vo_kelp_ResetDraw();
  vo_kelp_SetSize(1.5f, 1.5f);
  if (vo_kelp_KELP_Font != 0) {
    vo_kelp_Text(static_cast<float>(W / 2), Plr(kSlotTextY), m_instruction, 1, 1);
  }
  if (Plr(kSlotTextY) > kTextGone) Plr(kSlotTextY) -= kTextLeaveSpeed;

  bool finished = false;
  StageLogic(finished);

  vo_kelp_ResetDraw();
  if (vo_kelp_KELP_ScreenshotMode == 0 && vo_kelp_KELP_Font != 0) {
    int seconds = static_cast<int>(Plr(kSlotTimer) / 60);
    if (seconds < 0) seconds = 0;
    vo_kelp_Text(static_cast<float>(W - 48), 48, String(seconds), 1, 1);
    vo_kelp_SetSize(0.5f, 0.5f);
    vo_kelp_Text(48, 16, m_instruction, 0, 0);
  }
  if (finished) p_NewGamePlz();
  vo_kelp_ShowScores(1, 1, 0, 0, 0, 0);
  return 0;
}
