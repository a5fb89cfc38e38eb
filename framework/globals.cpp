// Definitions and initial values of the framework's globals (the table is in
// framework/globals.h). Nothing here draws, reads input or plays sound.
#include "framework/globals.h"

#include "audio/sound.h"     // c_Sound, element type of the sound-effect slots
#include "graphics/image.h"  // c_Image, element type of the image slots


gc_root<Array<float>> vo_kelp_KELP_DrawStyle;
gc_root<Array<float>> vo_kelp_KELP_Draw;
gc_root<Array<float>> vo_kelp_KELP_Buffer;
int vo_kelp_Sprtup = 0;
int vo_kelp_Bufferup = 0;

gc_root<Array<c_Image*>> vo_kelp_KELP_Img;
gc_root<Array<float>> vo_kelp_KELP_ImgW;
gc_root<Array<float>> vo_kelp_KELP_ImgH;
gc_root<Array<int>> vo_kelp_KELP_ImgD;
int vo_kelp_KELP_Font = 0;
gc_root<Array<int>> vo_kelp_KELP_FontKern;

int vo_kelp_KELP_TargetSize = 800;
float vo_kelp_KELP_Scale = 0;
int vo_kelp_jscrw = 800;
int vo_kelp_jscrh = 600;
int vo_kelp_RealW = 0;
int vo_kelp_RealH = 0;
int vo_kelp_WRealW = 0;
int vo_kelp_WRealH = 0;
int vo_kelp_KELP_Orientation = 0;
int vo_kelp_overscan = 0;
float vo_kelp_scrx = 0;
float vo_kelp_scry = 0;
float vo_kelp_aimx = 0;
float vo_kelp_aimy = 0;
float vo_kelp_KELP_ScrollSpeedX = 8;
float vo_kelp_KELP_ScrollSpeedY = 8;
float vo_kelp_KELP_ScrollX = 0;
float vo_kelp_KELP_ScrollY = 0;
int vo_kelp_KELP_Fullscreen = 0;
int vo_kelp_KELP_Paused = 0;
gc_root<Array<float>> vo_kelp_KELP_Data;

gc_root<Array<int>> vo_kelp_KELP_Set;

gc_root<Array<float>> vo_kelp_KELP_Control;
gc_root<Array<float>> vo_kelp_KELP_Touch;
gc_root<Array<int>> vo_kelp_kdis;
gc_root<Array<int>> vo_kelp_mdis;
gc_root<Array<int>> vo_kelp_Joy_Disable;
int vo_kelp_mx = 0;
int vo_kelp_my = 0;
int vo_kelp_msx = 0;
int vo_kelp_msy = 0;
int vo_kelp_mwx = 0;
int vo_kelp_mwy = 0;
int vo_kelp_mPadcx = 0;
int vo_kelp_mPadcy = 0;
float vo_kelp_mPadx = 0;
float vo_kelp_mPady = 0;
int vo_kelp_mdAll = 0;
int vo_kelp_KeyPadMouse = 0;
int vo_kelp_KELP_MixControls = 1;
int vo_kelp_KELP_AllowMouseControl = 1;
int vo_kelp_isOuya = 0;
int vo_kelp_HasQuit = 0;
int vo_kelp_KELP_AllowName = 0;

gc_root<Array<float>> vo_kelp_part;
int vo_kelp_KELP_Partto = 0;
gc_root<Array<float>> vo_kelp_astar;
gc_root<Array<float>> vo_kelp_obj;
gc_root<Array<float>> vo_kelp_plr;
gc_root<Array<float>> vo_kelp_grid;
int vo_kelp_KELP_Seed = 123456;

gc_root<Array<c_Sound*>> vo_kelp_KELP_SFX;
int vo_kelp_KELP_LChan = 0;
String vo_kelp_KELP_LastTune;
int vo_kelp_KELP_MusicPlaying = 0;

int vo_kelp_KELP_GameMode = 0;
int vo_kelp_KELP_Loader = 1;
int vo_kelp_KELP_GameNum = 0;
int vo_kelp_KELP_GameType = 0;
int vo_kelp_KELP_EndofGame = 0;
int vo_kelp_KELP_EndReason = 0;
gc_root<Array<int>> vo_kelp_KELP_MenuPos;
int vo_kelp_KELP_OptCred = 0;
gc_root<Array<float>> vo_kelp_paused;
int vo_kelp_KELP_DebugMode = 0;
int vo_kelp_KELP_ScreenshotMode = 0;

gc_root<Array<int>> vo_kelp_KELP_Score;
gc_root<Array<int>> vo_kelp_KELP_OnScore;
gc_root<Array<String>> vo_kelp_KELP_OnName;
int vo_kelp_KELP_OnlineBoard = 0;
int vo_kelp_KELP_LastRank = 0;
int vo_kelp_KELP_LastPlay = 0;
int vo_kelp_KELP_CanSend = 1;
int vo_kelp_KELP_ForceSend = 0;
int vo_kelp_KELP_WebQueue = 0;
String vo_kelp_KELP_WebReceived;
int vo_kelp_KELP_GameVersion = 1;

gc_root<Array<int>> vo_kelp_KELP_Username;
int vo_kelp_KELP_UserIDA = 0;
int vo_kelp_KELP_UserIDB = 0;
gc_root<Array<int>> vo_kelp_KELP_Scramble;
String vo_kelp_KELP_Keyword;

gc_root<Array<String>> vo_kelp_KELP_Cred;
int vo_kelp_KELP_Creds = 0;
int vo_kelp_KELP_CredTickA = 0;
int vo_kelp_KELP_CredTickB = 0;

gc_root<Array<float>> vo_kelp__triangle;

namespace {

// Advance widths in font units, one row per group of characters.
struct KernRow {
  const char* chars;
  int advance;
};
constexpr KernRow kKernRows[] = {
    {" ", 24},
    {"!',.:;`l|", 9},
    {"i", 11},
    {"()[]", 15},
    {"\"", 17},
    {"j{}", 18},
    {"*", 23},
};
constexpr int kKernDefault = 22;      // every other character from 33 to 126
constexpr int kKernLastPrintable = 126;  // 127..143 advance 0

void FillKern(Array<int>& kern) {
  for (int ch = kFontKernFirst; ch < kFontKernFirst + kFontKernSize; ++ch) {
    kern[ch - kFontKernFirst] = ch <= kKernLastPrintable ? kKernDefault : 0;
  }
  for (const KernRow& row : kKernRows) {
    for (const char* c = row.chars; *c; ++c) kern[*c - kFontKernFirst] = row.advance;
  }
}

// Allocates the array on first use; later calls reset it in place.
template <class T>
void Fresh(gc_root<Array<T>>& a, int n) {
  if (a.Length() != n) {
    a = Array<T>(n);
    return;
  }
  for (int i = 0; i < n; ++i) a[i] = T{};
}

}  // namespace

void vo_kelp_Init() {
  Fresh(vo_kelp_KELP_DrawStyle, kStyleSize);
  Fresh(vo_kelp_KELP_Draw, kQueueFloats);
  Fresh(vo_kelp_KELP_Buffer, kQueueFloats);
  vo_kelp_Sprtup = 0;
  vo_kelp_Bufferup = 0;

  Fresh(vo_kelp_KELP_Img, kImgSlots);
  Fresh(vo_kelp_KELP_ImgW, kImgSlots);
  Fresh(vo_kelp_KELP_ImgH, kImgSlots);
  Fresh(vo_kelp_KELP_ImgD, kImgSlots);
  vo_kelp_KELP_Font = 0;
  Fresh(vo_kelp_KELP_FontKern, kFontKernSize);
  FillKern(vo_kelp_KELP_FontKern);

  vo_kelp_KELP_TargetSize = 800;
  vo_kelp_KELP_Scale = 0;
  vo_kelp_jscrw = 800;
  vo_kelp_jscrh = 600;
  vo_kelp_RealW = vo_kelp_RealH = vo_kelp_WRealW = vo_kelp_WRealH = 0;
  vo_kelp_KELP_Orientation = 0;
  vo_kelp_overscan = 0;
  vo_kelp_scrx = vo_kelp_scry = vo_kelp_aimx = vo_kelp_aimy = 0;
  vo_kelp_KELP_ScrollSpeedX = vo_kelp_KELP_ScrollSpeedY = 8;
  vo_kelp_KELP_ScrollX = vo_kelp_KELP_ScrollY = 0;
  vo_kelp_KELP_Fullscreen = 0;
  vo_kelp_KELP_Paused = 0;
  Fresh(vo_kelp_KELP_Data, 50);

  Fresh(vo_kelp_KELP_Set, kSetSize);

  Fresh(vo_kelp_KELP_Control, 500);
  Fresh(vo_kelp_KELP_Touch, 128);
  Fresh(vo_kelp_kdis, 50);
  Fresh(vo_kelp_mdis, 50);
  Fresh(vo_kelp_Joy_Disable, 10);
  vo_kelp_mx = vo_kelp_my = vo_kelp_msx = vo_kelp_msy = 0;
  vo_kelp_mwx = vo_kelp_mwy = vo_kelp_mPadcx = vo_kelp_mPadcy = 0;
  vo_kelp_mPadx = vo_kelp_mPady = 0;
  vo_kelp_mdAll = 0;
  vo_kelp_KeyPadMouse = 0;
  vo_kelp_KELP_MixControls = 1;
  vo_kelp_KELP_AllowMouseControl = 1;
  vo_kelp_isOuya = 0;
  vo_kelp_HasQuit = 0;
  vo_kelp_KELP_AllowName = 0;

  Fresh(vo_kelp_part, 2600);
  vo_kelp_KELP_Partto = 0;
  Fresh(vo_kelp_astar, 2600);
  Fresh(vo_kelp_obj, 10240);
  Fresh(vo_kelp_plr, 1024);
  Fresh(vo_kelp_grid, 5500000);
  vo_kelp_KELP_Seed = 123456;

  Fresh(vo_kelp_KELP_SFX, kSfxSlots);
  vo_kelp_KELP_LChan = 0;
  vo_kelp_KELP_LastTune = String();
  vo_kelp_KELP_MusicPlaying = 0;

  vo_kelp_KELP_GameMode = 0;
  vo_kelp_KELP_Loader = 1;
  vo_kelp_KELP_GameNum = 0;
  vo_kelp_KELP_GameType = 0;
  vo_kelp_KELP_EndofGame = 0;
  vo_kelp_KELP_EndReason = 0;
  Fresh(vo_kelp_KELP_MenuPos, 50);
  vo_kelp_KELP_OptCred = 0;
  Fresh(vo_kelp_paused, 5200);
  vo_kelp_KELP_DebugMode = 0;
  vo_kelp_KELP_ScreenshotMode = 0;

  Fresh(vo_kelp_KELP_Score, 10000);
  Fresh(vo_kelp_KELP_OnScore, 10000);
  Fresh(vo_kelp_KELP_OnName, 10000);
  vo_kelp_KELP_OnlineBoard = 0;
  vo_kelp_KELP_LastRank = 0;
  vo_kelp_KELP_LastPlay = 0;
  vo_kelp_KELP_CanSend = 1;
  vo_kelp_KELP_ForceSend = 0;
  vo_kelp_KELP_WebQueue = 0;
  vo_kelp_KELP_WebReceived = String();
  vo_kelp_KELP_GameVersion = 1;

  Fresh(vo_kelp_KELP_Username, 16);
  vo_kelp_KELP_UserIDA = 0;
  vo_kelp_KELP_UserIDB = 0;
  Fresh(vo_kelp_KELP_Scramble, 64);
  vo_kelp_KELP_Keyword = String("kelp");  // placeholder until the game sets its own

  Fresh(vo_kelp_KELP_Cred, 1024);
  vo_kelp_KELP_Creds = 0;
  vo_kelp_KELP_CredTickA = 0;
  vo_kelp_KELP_CredTickB = 0;

  Fresh(vo_kelp__triangle, 6);
}
