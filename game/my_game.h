// c_MyGame, the application object of the game: its fields, the named slots of the
// framework arrays it drives, the state machine, the microgame sequencer, the glitch
// effects, the main menu and the fourteen microgames. Bodies live in the game/*.cpp file
// named after each part; the microgames in game/microgames/<name>.cpp.
#pragma once

#include "app/app.h"
#include "exchange/payload_layout.h"  // kGameNumber, shared with the score server
#include "net/http_request.h"  // c_HttpRequest, the request of the online score exchange
#include "runtime/array.h"
#include "runtime/gc.h"
#include "runtime/string.h"

class c_MyGame : public c_App, public c_IOnHttpRequestComplete {
 public:
  // ---- numbers of the game ---------------------------------------------------------
  static constexpr int kGameNumber = exchange::kGameNumber;  // names the data folder and the score table
  static constexpr int kUpdateRate = 60;
  static constexpr int kMicrogames = 14;     // ids 1..14
  static constexpr int kTableSize = 500;     // m_instructions and m_bag
  static constexpr int kRepeatPeriod = 8;    // default key-repeat period, frames

  // ---- game modes (vo_kelp_KELP_GameMode) and overlays (vo_kelp_KELP_OptCred) --------
  static constexpr int kModeMenu = 0;
  static constexpr int kModeToMenu = 1;      // files the score once, then the menu
  static constexpr int kModePlaying = 10;
  static constexpr int kModeStarting = 11;   // starts a game once, then playing
  static constexpr int kOverlayNone = 0;
  static constexpr int kOverlayOptions = 1;
  static constexpr int kOverlayCredits = 2;
  static constexpr int kOverlayName = 3;

  // ---- game types (vo_kelp_KELP_GameType) ------------------------------------------
  // 1..3 the difficulties of the full game; 4..17 practise microgame id (type - 3).
  static constexpr int kLastDifficultyType = 3;
  static constexpr int kPracticeOffset = 3;
  static constexpr int kTypeKeepUp = 10;       // practising "Keep Up": speed grows 0.06 a stage
  static constexpr int kTypeFindTheGem = 17;   // practising "Find the Gem": no time floor

  // ---- the working record vo_kelp_plr (score 50 and awards 52: framework/particles.h) -
  // 0..49 and 100..400 are microgame scratch, cleared at every stage switch; by
  // convention slots 1 and 2 hold the player's cell (column, row).
  static constexpr int kSlotPlayerX = 1;
  static constexpr int kSlotPlayerY = 2;
  static constexpr int kScratchLowEnd = 49;
  static constexpr int kScratchHighBegin = 100;
  static constexpr int kScratchHighEnd = 400;
  static constexpr int kSlotGlitchSeed = 60;   // 60..63: the overlay's four pattern seeds
  static constexpr int kGlitchSeeds = 4;
  static constexpr int kSlotGlitchTick = 65;   // clock tick of the next seed replacement
  static constexpr int kSlotGlitchLast = 66;   // seed replaced last, 0..3
  static constexpr int kSlotGlitchCols = 71;   // screen size in 16-pixel tiles
  static constexpr int kSlotGlitchRows = 72;
  static constexpr int kSlotWipe = 75;         // wipe position, pixels; kNoWipe when none runs
  static constexpr int kSlotWipeKind = 76;     // 1 horizontal stripes, 2 vertical
  static constexpr int kSlotColour = 77;       // 77..79: background colour shown now
  static constexpr int kSlotGame = 81;         // id of the microgame being run
  static constexpr int kSlotTimer = 82;        // updates left in the stage
  static constexpr int kSlotNextLimit = 83;    // time limit the next stage starts with
  static constexpr int kSlotNextGame = 84;     // id of the next microgame
  static constexpr int kSlotSetup = 85;        // kSetupPending after a switch; the microgame sets kSetupDone
  static constexpr int kSlotState = 86;        // kStagePlaying, kStageWon, kStageLost
  static constexpr int kSlotNextColour = 87;   // 87..89: background of the next microgame
  static constexpr int kSlotSpeed = 92;        // 1.0 at the start, +0.01 per stage
  static constexpr int kSlotDifficulty = 93;   // 1, 2 or 3
  static constexpr int kSlotPracticeCycle = 94;
  static constexpr int kSlotTextY = 95;        // height of the large instruction text

  static constexpr int kNoWipe = 37171;
  static constexpr int kSetupPending = -1;
  static constexpr int kSetupDone = 1;
  static constexpr int kStagePlaying = 0;
  static constexpr int kStageWon = 1;
  static constexpr int kStageLost = 2;
  static constexpr int kFirstTimeLimit = 659;  // updates
  static constexpr int kTimeFloor = 360;
  static constexpr int kBonusStep = 15;        // timer updates per bonus payment
  static constexpr int kBonusPoints = 3;

  // ---- slots of vo_kelp_KELP_MenuPos and the latches ---------------------------------
  static constexpr int kMenuPage = 0;          // 1 the main list, 2 the difficulty list
  static constexpr int kMenuMainRow = 1;
  static constexpr int kMenuDifficultyRow = 2;
  static constexpr int kMenuSlide = 5;         // backdrop slide, pixels 0..W
  static constexpr int kMenuPractice = 6;      // practice microgame 1..14
  static constexpr int kMenuLogoDrop = 10;     // -64 .. 140
  static constexpr int kMenuGameTypes = 12;
  static constexpr int kMenuOverlayScroll = 47;
  static constexpr int kPageMain = 1;
  static constexpr int kPageDifficulty = 2;
  static constexpr int kLogoDropStart = -64;
  static constexpr int kLatchMenu = 0;         // vo_kelp_kdis: every menu action needs it free
  static constexpr int kLatchPractice = 11;    // vo_kelp_kdis: practice selection left/right

  // ---- sounds and pictures ---------------------------------------------------------
  static constexpr int kSfxLost = 13;
  static constexpr int kSfxWon = 95;
  static constexpr int kSfxJingle = 96;        // loading step 5 and the game-over sequence
  static constexpr int kSfxMenuMove = 98;
  static constexpr int kSfxMenuConfirm = 99;
  static constexpr int kImgSprites = 1;        // sheet 1 in variants 1, 11, 21, 31
  static constexpr int kImgGlitch = 5;         // sheet 5 in variants 5, 15, 25, 35
  static constexpr int kImgTitleLogo = 69;
  static constexpr int kImgIcons = 90;
  static constexpr int kImgLoaderTiles = 95;
  static constexpr int kFont = 99;

  // ---- fields, in declaration order ------------------------------------------------
  Array<String> m_instructions = Array<String>(kTableSize);  // instruction per microgame id (1..14 filled)
  int m_gameCount = kMicrogames;             // ids in the shuffle bag
  gc_ref<c_HttpRequest> m_request;           // online score exchange; null until used
  int m_sheetShift = 0;                      // 0..3: which sheet variant sprites start at
  int m_repeatDelay = kRepeatPeriod;         // key-repeat period for the next update
  int m_bagPos = 0;                          // last position taken from the bag
  Array<int> m_bag = Array<int>(kTableSize);  // entries 1..m_gameCount: microgame ids
  String m_instruction;                      // instruction being introduced or played

  // Runs the c_App constructor: registers the application and installs its delegate.
  c_MyGame* m_new();
  void mark() override;

  // ---- the application events (game/my_game.cpp) ------------------------------------
  int p_OnCreate() override;
  int p_OnResume() override;
  int p_OnUpdate() override;
  int p_OnRender() override;
  int p_LoadScreen();   // game/load_screen.cpp: one step of the 361-update loading screen
  int p_GotoMenu();     // mode 1: files the score, back to the menu

  // ---- the sequencer (game/sequencer.cpp) --------------------------------------------
  int p_GotoGame();     // mode 11: starts a game
  // Empties the grid, the working record, the objects and the particles, resets the
  // stars and the game-over counter and message: what a game and the menu start from.
  void ClearPlayfield();
  int p_Game_Loop();    // mode 10: one update of a running game
  int p_NewBag();
  int p_NextGame();     // advances the bag (refilling it when empty) and returns the id
  int p_NewGamePlz();   // introduces the microgame in slot 84: wipe, colour, instruction

  // The microgame contract. A microgame is a method without arguments called once per
  // update while its id is in slot 81. It starts with vo_kelp_ResetDraw and
  // vo_kelp_SeedRnd(kClockSeed); when slot 85 is kSetupPending it sets slot 85 to
  // kSetupDone and slot 86 to kStagePlaying and builds its scene; it moves things only
  // while slot 86 is kStagePlaying; it reports the outcome with p_Win or p_Kill. Input
  // comes from the key-repeat counters in vo_kelp_kdis slots 0, 3, 5, 8 and 10 (equal to
  // m_repeatDelay on the first update of a press and every m_repeatDelay updates while
  // held, 0 while released) or from vo_kelp_PlayKey. A microgame joins the game by its
  // row in the microgame table (game/microgame_table.cpp).
  //
  // Won: without points the time left turns into bonus points; with points they are
  // added and the stage ends in this update without a bonus.
  int p_Win(int points = 0);
  int p_Kill();                      // lost (only while playing): music off, sound 13
  int p_CPC(int x, int y, int frame);  // sprite frame at cell (x, y) of the 32-pixel grid
  int p_Game_Skel();                 // the empty microgame (id 0: the first introduction)

  // ---- glitch effects (game/glitch.cpp) ---------------------------------------------
  // Queues one sprite; images 1..9 are sheets drawn in the variant of the queue position.
  int p_DrawGlitch(int image, float x, float y, int frame);
  int p_AddGlitch();                 // one update's glitch overlay (about 400 tiles)
  // Variant 0..3 of the record that would be queued next.
  int SheetVariant() const;

  // ---- the main menu (game/main_menu.cpp) -------------------------------------------
  int p_MainMenu();
  int p_Menu_A();                    // the main list without the name row
  int p_Menu_A_Plus();               // the main list with the name row
  int p_Menu_Basic(const Array<String>& items);  // 1-based row activated, or -1
  int p_TBut(float x, float y, const String& text, int selected, int height);
  String PracticeRowText() const;    // "GOTO <10 x id> ' <instruction>"

  // ---- the online score exchange (game/online_scores.cpp) ----------------------------
  // One GET both uploads the player's best score of every game type and fetches the
  // server's top-five tables; at most one is in flight (vo_kelp_KELP_CanSend).
  static constexpr int kSubmitScores = 0;       // the only submission mode the game uses
  static constexpr int kOnlineBlockFields = 22;  // answer fields per game type
  static constexpr int kOnlineEntryFields = 4;   // per rank: -, name, score, -
  // Builds, scrambles and sends a submission, unless sending is not allowed now or the
  // player has not chosen a name. Always 0.
  int p_SendScores(int mode);
  // The plain submission text before scrambling: identity, name, game number, version
  // and mode, then each game type's best score and its second value, then "KELP{".
  String p_ScorePayload(int mode);
  // Sends GET base + query (query escaped first when escape is 1) as m_request. Always 0.
  int p_GetURL(const String& base, const String& query, int escape);
  // The answer (or failure) of a request, on the main thread during the event poll.
  void p_OnHttpRequestComplete(c_HttpRequest* request) override;
  // Reads a scoreboard answer into the online tables. Always 0.
  int p_ManageOnline(const String& text);

  // ---- the score boards beside the menu (game/scoreboard.cpp) -----------------------
  // The local "Top 5" of the type the difficulty list points at, centred at (x, y), with
  // the recent games as stars, and the online board mirrored at (screen width - x, y).
  static constexpr int kImgScoreboard = 82;
  static constexpr int kImgStar = 74;
  static int m_Draw_ScoreboardSpecific(float x, float y, int hideOnline, int hideLocal);

  // ---- the microgames (game/microgames/*.cpp) ---------------------------------------
  int p_Game_GoRight();    // 1  "Go Home"
  int p_Game_Rocket();     // 2  "Survive"
  int p_Game_Hurdles();    // 3  "Jump"
  int p_Game_Spike();      // 4  "Pass 5"
  int p_Game_Gems();       // 5  "Get Gems"
  int p_Game_MadBomber();  // 6  "Catch"
  int p_Game_Juggler();    // 7  "Keep Up"
  int p_Game_Hirise();     // 8  "Clear"
  int p_Game_Invade();     // 9  "Shoot"
  int p_Game_Centipede();  // 10 "Destroy"
  int p_Game_Path();       // 11 "Clear All"
  int p_Game_Balloon();    // 12 "Flap Across"
  int p_Game_Thrust();     // 13 "Thrust"
  int p_Game_Hunt();       // 14 "Find the Gem"

  // Runs the microgame with this id (p_Game_Skel for ids outside 1..14).
  void RunMicrogame(int id);

 private:
  void SwitchStage();      // the wipe has covered the screen: the next microgame begins
  void UpdateRepeatCounters();
  void DrawWipe(int limit);
  void StageLogic(bool& finished);
  int MainList(const String* rows, const int* actions, int count, float firstY, int spacing);
  void RunOverlay();
};

// The row of the microgame table for one id: its instruction and the method that runs
// one update of its stage.
struct MicrogameRow {
  int id;
  const char* instruction;
  int (c_MyGame::*play)();
};
extern const MicrogameRow kMicrogameTable[c_MyGame::kMicrogames + 1];  // ids 0..14

// The keyword handed to the score scrambler: the environment variable
// SKARNEL_SCORE_KEYWORD when it is set and not empty, else the built-in keyword.
String vo_mygame_ScoreKeyword();
inline constexpr const char* kScoreKeywordVariable = "SKARNEL_SCORE_KEYWORD";

// The score server as "host" or "host:port": the environment variable
// SKARNEL_SCORE_SERVER when it is set and not blank, else kDefaultScoreServer.
String vo_mygame_ScoreServer();
inline constexpr const char* kScoreServerVariable = "SKARNEL_SCORE_SERVER";
inline constexpr const char* kDefaultScoreServer = "127.0.0.1:8518";
// The start of every submission URL: "http://", the server, "/Scores.php?Game=", the
// four-digit game number and "&Score=".
String vo_mygame_ScoreURL();
// Each character of the online escape table replaced by its token, in table order.
String vo_mygame_EscapeOnline(const String& text);

// Every module's globals at their initial values, lowest layer first: the body of voInit
// for the game and for test programs that run the real game.
void vo_mygame_InitModules();
