// The overlay of a running game: the menu button flips the pause, the pause screen
// replaces everything else while paused, and otherwise the faint pause icon sits in
// the top-left corner, where a press pauses too. No pause during the game-over
// sequence: the flag is forced off there.
#include <initializer_list>

#include "framework/controls.h"
#include "framework/draw.h"
#include "framework/globals.h"
#include "framework/pause_menu.h"
#include "framework/screen.h"  // vo_kelp_ResetDraw
#include "framework/sound.h"

namespace {

void PauseMusic() {
  if (vo_kelp_KELP_MusicPlaying == kMusicOn) vo_kelp_PauseTune();
}

// What the next pause starts from: the icon column hidden, the toy's square and
// paddle at their start, the rally and best forgotten.
void ForgetPause() {
  vo_kelp_KELP_MenuPos[kMenuPauseColumn] = kColumnHidden;
  vo_kelp_KELP_MenuPos[kMenuPauseIdle] = 0;
  for (int slot : {kToyPaddle, kToyX, kToyY, kToyRally, kToyBest}) vo_kelp_paused[slot] = 0;
}

}  // namespace

int vo_kelp_InGame() {
  Array<int>& latch = vo_kelp_kdis;
  if (vo_kelp_PlayKey(kCtlMenu, kPlayerAll) != 0) {
    if (latch[kLatchMenuButton] == 0) {
      latch[kLatchMenuButton] = 1;
      vo_kelp_KELP_Paused = vo_kelp_KELP_Paused == 1 ? 0 : 1;
      if (vo_kelp_KELP_Paused == 1) {
        PauseMusic();
      } else if (vo_kelp_KELP_MusicPlaying == kMusicPaused) {
        vo_kelp_ResumeTune();
      }
      vo_kelp_LockKeys();
    }
  } else {
    latch[kLatchMenuButton] = 0;
  }

  if (vo_kelp_KELP_EndofGame < 1) {
    if (vo_kelp_KELP_Paused == 1) vo_kelp_Pause_Menu();
    if (vo_kelp_KELP_Paused == 1) return 0;
  } else {
    vo_kelp_KELP_Paused = 0;
  }

  ForgetPause();

  vo_kelp_ResetDraw();
  vo_kelp_SetSize(0.4f, 0.4f);
  vo_kelp_Alpha(vo_kelp_KeyPadMouse == kMethodPointer ? 0.5f : 0.1f);
  if (vo_kelp_KELP_ScreenshotMode != 1) vo_kelp_DrawImg(kImgIconSheet, 24, 24, kIconPause);

  if (vo_kelp_MouseIn_Radius(0, 0, kCornerRadius) && vo_kelp_mdis[kLatchPointer] == 0) {
    vo_kelp_KELP_Paused = 1;
    vo_kelp_mdis[kLatchPointer] = 1;
    vo_kelp_LockKeys();
    PauseMusic();
  }
  return 0;
}
