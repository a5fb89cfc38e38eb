// The game object's life: creation of the single instance, one-time set-up, the
// per-update state machine over the framework's game mode and overlays, the render,
// and the return to the menu that files the score. The states' own screens are in
// load_screen.cpp, sequencer.cpp and main_menu.cpp.
#include "game/my_game.h"

#include <cstdlib>

#include "audio/sound.h"          // vo_audio_StopMusic
#include "framework/controls.h"   // vo_kelp_LockKeys
#include "framework/credits.h"     // vo_kelp_Credits, vo_kelp_DefaultCredits
#include "framework/name_entry.h"  // vo_kelp_EnterName
#include "framework/game_over.h"  // vo_kelp_GameOver
#include "framework/globals.h"
#include "framework/options.h"    // vo_kelp_Options
#include "framework/pause_menu.h" // vo_kelp_InGame
#include "framework/particles.h"  // kPlrScore, kPlrAwards
#include "framework/random.h"
#include "framework/save.h"       // vo_kelp_Load, vo_kelp_Save
#include "framework/scores.h"     // vo_kelp_FileScore
#include "framework/scramble.h"   // vo_kelp_Rescramble
#include "framework/screen.h"
#include "framework/stars.h"
#include "exchange/score_keyword.h"  // kDefaultScoreKeyword, shared with the score server
#include "framework/world.h"
#include "graphics/context.h"     // vo_graphics_Init
#include "net/async_event.h"
#include "runtime/random.h"

String vo_mygame_ScoreKeyword() {
  const char* value = std::getenv(kScoreKeywordVariable);
  if (value && *value) return String::FromUtf8(value);
  return String(kDefaultScoreKeyword);
}

void vo_mygame_InitModules() {
  vo_app_Init();
  vo_graphics_Init();
  vo_asyncevent_Init();
  vo_kelp_Init();
  vo_random_Seed = kRandomInitialSeed;
}

c_MyGame* c_MyGame::m_new() {
  c_App::m_new();
  return this;
}

void c_MyGame::mark() {
  c_App::mark();
  gc_mark_fields(m_instructions, m_request, m_bag);
}

int c_MyGame::p_OnCreate() {
  vo_kelp_KELP_GameNum = kGameNumber;
  vo_kelp_Rescramble();
  vo_kelp_KELP_Keyword = vo_mygame_ScoreKeyword();
  vo_kelp_Rescramble();
  vo_kelp_KELP_AllowName = 1;
  for (const MicrogameRow& row : kMicrogameTable) m_instructions[row.id] = String(row.instruction);

  vo_kelp_isOuya = 0;
  vo_kelp_KELP_AllowMouseControl = 1;
  vo_kelp_KELP_MixControls = 1;
  vo_kelp_HasQuit = 1;
  vo_app_SetUpdateRate(kUpdateRate);

  Array<float>& style = vo_kelp_KELP_DrawStyle;
  style[kStyleBgTargetRed] = style[kStyleBgTargetGreen] = style[kStyleBgTargetBlue] = 0;
  style[kStyleBgAlpha] = 1.0f;
  vo_kelp_ResetDraw();

  vo_kelp_KELP_Loader = 1;
  vo_kelp_KELP_GameMode = kModeMenu;
  vo_kelp_Load();  // after the game number and keyword, which the save depends on

  const int practice = vo_kelp_KELP_Set[kSetPractice];
  vo_kelp_KELP_MenuPos[kMenuPractice] = practice != 0 ? practice : 1;
  vo_kelp_LockKeys();
  vo_kelp_KELP_MenuPos[kMenuPage] = kPageMain;
  vo_kelp_KELP_MenuPos[kMenuDifficultyRow] = 1;
  vo_kelp_KELP_OptCred = kOverlayNone;
  vo_kelp_KELP_MenuPos[kMenuSlide] = vo_kelp_jscrw - 32;

  ClearPlayfield();

  // The credits end with an empty entry, which the show never puts in the middle: the
  // list of coming headings shows it as a gap between the last heading and the first.
  vo_kelp_DefaultCredits();
  vo_kelp_AddCredit(String(), String(), String(), String(), String());

  for (int i = 0; i < vo_kelp_Joy_Disable.Length(); ++i) vo_kelp_Joy_Disable[i] = 0;
  // The saved best scores go out once at start; the answer fills the online boards.
  p_SendScores(kSubmitScores);
  vo_kelp_KELP_ForceSend = 0;
  return 0;
}

int c_MyGame::p_OnResume() {
  vo_kelp_KELP_CanSend = 1;
  return 0;
}

// One update:
//
//   reseed -> sheet jitter -> empty queue, world update -> loading screen (and stop)
//   -> mode handler or overlay -> game over -> overlays -> copy for replay -> async poll
int c_MyGame::p_OnUpdate() {
  vo_kelp_SeedRnd(kClockSeed);
  // One draw in five on average moves every sprite to another sheet variant.
  if (10.0f * vo_random_Rnd() < 2.0f) m_sheetShift = vo_kelp_Rand(0, 3);

  vo_kelp_Sprtup = 0;
  vo_kelp_ResetDraw();
  vo_kelp_UpdateWorld();

  if (vo_kelp_KELP_Loader > 0) p_LoadScreen();
  if (vo_kelp_KELP_Loader == 0) {
    if (vo_kelp_KELP_GameMode != kModeMenu) vo_kelp_KELP_MenuPos[kMenuLogoDrop] = kLogoDropStart;

    if (vo_kelp_KELP_OptCred == kOverlayNone) {
      switch (vo_kelp_KELP_GameMode) {
        case kModeMenu: p_MainMenu(); break;
        case kModeToMenu: p_GotoMenu(); break;
        case kModeStarting: p_GotoGame(); break;
        case kModePlaying:
          if (vo_kelp_KELP_EndofGame > 0) {
            vo_kelp_KELP_Paused = 0;
            p_Game_Loop();
          } else if (vo_kelp_KELP_Paused == 0) {
            p_Game_Loop();
          }
          vo_kelp_InGame();  // the pause button and the pause screen, after the game loop
          break;
        default: break;
      }
      if (vo_kelp_KELP_EndofGame > 0) vo_kelp_GameOver();
    }
    RunOverlay();
  }

  vo_kelp_Buffer();
  // A forced send (a name was just chosen) goes out even while an answer is awaited.
  if (vo_kelp_KELP_ForceSend == 1) {
    vo_kelp_KELP_CanSend = 1;
    p_SendScores(kSubmitScores);
    vo_kelp_KELP_ForceSend = 0;
  }
  if (!vo_asyncevent__current) vo_asyncevent_UpdateAsyncEvents();
  return 0;
}

namespace {

// The overlay screens by their number in vo_kelp_KELP_OptCred, each examined after the
// one before has run, so a screen that opens another this update runs it at once.
struct OverlayRow {
  int number;
  int (*screen)();
};
constexpr OverlayRow kOverlays[] = {
    {c_MyGame::kOverlayOptions, vo_kelp_Options},
    {c_MyGame::kOverlayCredits, vo_kelp_Credits},
    {c_MyGame::kOverlayName, vo_kelp_EnterName},
};

}  // namespace

void c_MyGame::RunOverlay() {
  for (const OverlayRow& row : kOverlays) {
    if (vo_kelp_KELP_OptCred == row.number) row.screen();
  }
}

int c_MyGame::p_OnRender() {
  vo_kelp_RenderWorld();
  return 0;
}

int c_MyGame::p_GotoMenu() {
  vo_kelp_KELP_GameMode = kModeMenu;
  vo_audio_StopMusic();
  vo_kelp_KELP_MusicPlaying = 0;
  vo_kelp_LockKeys();
  vo_kelp_KELP_LastRank = -1;

  if (vo_kelp_KELP_GameType > kLastDifficultyType) {
    vo_kelp_KELP_GameType = vo_kelp_KELP_MenuPos[kMenuPractice] + kPracticeOffset;
  }
  // Filing sets vo_kelp_KELP_LastPlay and vo_kelp_KELP_LastRank for the score boards and
  // returns the rank (0 a new best, -1 none).
  const int rank = vo_kelp_FileScore(vo_kelp_KELP_GameType, vo_kelp_plr[kPlrScore], vo_kelp_plr[kPlrAwards]);

  // Submitted after the 1st, 6th, 11th ... finished game and after every new best.
  const int finished = vo_kelp_KELP_Set[kSetFinishedGames] += 1;
  if (finished % 5 == 1 || rank == 0) p_SendScores(kSubmitScores);
  vo_kelp_Save();
  return 0;
}
