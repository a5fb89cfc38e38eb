// Definitions and initial values of the framework's globals (their meanings are the
// table in framework/globals.h). Nothing here draws, reads input or plays sound.
#include "framework/globals.h"

#include "audio/sound.h"     // c_Sound, element type of the sound-effect slots
#include "graphics/image.h"  // c_Image, element type of the image slots

// Every global of the module, one row each, in the order of the header's table; the rows
// both define the globals and give the values vo_kelp_Init sets them back to.
//   VALUE(type, name, initial)   a number, defined with its initial value
//   TEXT(name, initial)          a String, defined empty and set by vo_kelp_Init
//   ARRAY(element, name, length) an array, allocated by the first vo_kelp_Init
#define KELP_GLOBALS(VALUE, TEXT, ARRAY) \
  /* draw style and queue */ \
  ARRAY(float, vo_kelp_KELP_DrawStyle, kStyleSize) \
  ARRAY(float, vo_kelp_KELP_Draw, kQueueFloats) \
  ARRAY(float, vo_kelp_KELP_Buffer, kQueueFloats) \
  VALUE(int, vo_kelp_Sprtup, 0) \
  VALUE(int, vo_kelp_Bufferup, 0) \
  /* image slots */ \
  ARRAY(c_Image*, vo_kelp_KELP_Img, kImgSlots) \
  ARRAY(float, vo_kelp_KELP_ImgW, kImgSlots) \
  ARRAY(float, vo_kelp_KELP_ImgH, kImgSlots) \
  ARRAY(int, vo_kelp_KELP_ImgD, kImgSlots) \
  VALUE(int, vo_kelp_KELP_Font, 0) \
  ARRAY(int, vo_kelp_KELP_FontKern, kFontKernSize) \
  /* virtual screen */ \
  VALUE(int, vo_kelp_KELP_TargetSize, 800) \
  VALUE(float, vo_kelp_KELP_Scale, 0) \
  VALUE(int, vo_kelp_jscrw, 800) \
  VALUE(int, vo_kelp_jscrh, 600) \
  VALUE(int, vo_kelp_RealW, 0) \
  VALUE(int, vo_kelp_RealH, 0) \
  VALUE(int, vo_kelp_WRealW, 0) \
  VALUE(int, vo_kelp_WRealH, 0) \
  VALUE(int, vo_kelp_KELP_Orientation, 0) \
  VALUE(int, vo_kelp_overscan, 0) \
  VALUE(float, vo_kelp_scrx, 0) \
  VALUE(float, vo_kelp_scry, 0) \
  VALUE(float, vo_kelp_aimx, 0) \
  VALUE(float, vo_kelp_aimy, 0) \
  VALUE(float, vo_kelp_KELP_ScrollSpeedX, 8) \
  VALUE(float, vo_kelp_KELP_ScrollSpeedY, 8) \
  VALUE(float, vo_kelp_KELP_ScrollX, 0) \
  VALUE(float, vo_kelp_KELP_ScrollY, 0) \
  VALUE(int, vo_kelp_KELP_Fullscreen, 0) \
  VALUE(int, vo_kelp_KELP_Paused, 0) \
  ARRAY(float, vo_kelp_KELP_Data, 50) \
  /* settings */ \
  ARRAY(int, vo_kelp_KELP_Set, kSetSize) \
  /* controls and pointer */ \
  ARRAY(float, vo_kelp_KELP_Control, 500) \
  ARRAY(float, vo_kelp_KELP_Touch, 128) \
  ARRAY(int, vo_kelp_kdis, 50) \
  ARRAY(int, vo_kelp_mdis, 50) \
  ARRAY(int, vo_kelp_Joy_Disable, 10) \
  VALUE(int, vo_kelp_mx, 0) \
  VALUE(int, vo_kelp_my, 0) \
  VALUE(int, vo_kelp_msx, 0) \
  VALUE(int, vo_kelp_msy, 0) \
  VALUE(int, vo_kelp_mwx, 0) \
  VALUE(int, vo_kelp_mwy, 0) \
  VALUE(int, vo_kelp_mPadcx, 0) \
  VALUE(int, vo_kelp_mPadcy, 0) \
  VALUE(float, vo_kelp_mPadx, 0) \
  VALUE(float, vo_kelp_mPady, 0) \
  VALUE(int, vo_kelp_mdAll, 0) \
  VALUE(int, vo_kelp_KeyPadMouse, 0) \
  VALUE(int, vo_kelp_KELP_MixControls, 1) \
  VALUE(int, vo_kelp_KELP_AllowMouseControl, 1) \
  VALUE(int, vo_kelp_isOuya, 0) \
  VALUE(int, vo_kelp_HasQuit, 0) \
  VALUE(int, vo_kelp_KELP_AllowName, 0) \
  /* world: particles, stars, pools */ \
  ARRAY(float, vo_kelp_part, 2600) \
  VALUE(int, vo_kelp_KELP_Partto, 0) \
  ARRAY(float, vo_kelp_astar, 2600) \
  ARRAY(float, vo_kelp_obj, 10240) \
  ARRAY(float, vo_kelp_plr, 1024) \
  ARRAY(float, vo_kelp_grid, 5500000) \
  VALUE(int, vo_kelp_KELP_Seed, 123456) \
  /* sound */ \
  ARRAY(c_Sound*, vo_kelp_KELP_SFX, kSfxSlots) \
  VALUE(int, vo_kelp_KELP_LChan, 0) \
  TEXT(vo_kelp_KELP_LastTune, "") \
  VALUE(int, vo_kelp_KELP_MusicPlaying, 0) \
  /* game flow */ \
  VALUE(int, vo_kelp_KELP_GameMode, 0) \
  VALUE(int, vo_kelp_KELP_Loader, 1) \
  VALUE(int, vo_kelp_KELP_GameNum, 0) \
  VALUE(int, vo_kelp_KELP_GameType, 0) \
  VALUE(int, vo_kelp_KELP_EndofGame, 0) \
  VALUE(int, vo_kelp_KELP_EndReason, 0) \
  ARRAY(int, vo_kelp_KELP_MenuPos, 50) \
  VALUE(int, vo_kelp_KELP_OptCred, 0) \
  ARRAY(float, vo_kelp_paused, 5200) \
  VALUE(int, vo_kelp_KELP_DebugMode, 0) \
  VALUE(int, vo_kelp_KELP_ScreenshotMode, 0) \
  /* scores */ \
  ARRAY(int, vo_kelp_KELP_Score, 10000) \
  ARRAY(int, vo_kelp_KELP_OnScore, 10000) \
  ARRAY(String, vo_kelp_KELP_OnName, 10000) \
  VALUE(int, vo_kelp_KELP_OnlineBoard, 0) \
  VALUE(int, vo_kelp_KELP_LastRank, 0) \
  VALUE(int, vo_kelp_KELP_LastPlay, 0) \
  VALUE(int, vo_kelp_KELP_CanSend, 1) \
  VALUE(int, vo_kelp_KELP_ForceSend, 0) \
  VALUE(int, vo_kelp_KELP_WebQueue, 0) \
  TEXT(vo_kelp_KELP_WebReceived, "") \
  VALUE(int, vo_kelp_KELP_GameVersion, 1) \
  /* player identity and save scrambling */ \
  ARRAY(int, vo_kelp_KELP_Username, 16) \
  VALUE(int, vo_kelp_KELP_UserIDA, 0) \
  VALUE(int, vo_kelp_KELP_UserIDB, 0) \
  ARRAY(int, vo_kelp_KELP_Scramble, 64) \
  TEXT(vo_kelp_KELP_Keyword, "kelp") /* a placeholder until the game sets its own */ \
  /* credits */ \
  ARRAY(String, vo_kelp_KELP_Cred, 1024) \
  VALUE(int, vo_kelp_KELP_Creds, 0) \
  VALUE(int, vo_kelp_KELP_CredTickA, 0) \
  VALUE(int, vo_kelp_KELP_CredTickB, 0) \
  /* module-private */ \
  ARRAY(float, vo_kelp__triangle, 6)

#define KELP_DEFINE_VALUE(type, name, initial) type name = initial;
#define KELP_DEFINE_TEXT(name, initial) String name;
#define KELP_DEFINE_ARRAY(element, name, length) gc_root<Array<element>> name;
KELP_GLOBALS(KELP_DEFINE_VALUE, KELP_DEFINE_TEXT, KELP_DEFINE_ARRAY)
#undef KELP_DEFINE_VALUE
#undef KELP_DEFINE_TEXT
#undef KELP_DEFINE_ARRAY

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
  ClearElements(a, n);
}

}  // namespace

void vo_kelp_Init() {
#define KELP_RESET_VALUE(type, name, initial) name = initial;
#define KELP_RESET_TEXT(name, initial) name = String(initial);
#define KELP_RESET_ARRAY(element, name, length) Fresh(name, length);
  KELP_GLOBALS(KELP_RESET_VALUE, KELP_RESET_TEXT, KELP_RESET_ARRAY)
#undef KELP_RESET_VALUE
#undef KELP_RESET_TEXT
#undef KELP_RESET_ARRAY
  FillKern(vo_kelp_KELP_FontKern);
}
