// One world update, in a fixed order: statistics, play state, function keys,
// background easing, pointer then controls, volumes. Particles run at the end of the
// update (vo_kelp_Buffer), not here.
#include "framework/world.h"

#include <cstdlib>

#include "framework/controls.h"  // vo_kelp_DoPointer, vo_kelp_DoControls
#include "framework/globals.h"
#include "framework/screen.h"    // vo_kelp_FullscreenFlip
#include "framework/sound.h"     // vo_kelp_ApplyMusicVolume
#include "app/app.h"            // vo_app_Millisecs
#include "host/input.h"          // vo_input_KeyHit
#include "runtime/error.h"

namespace {

void CountUpdate(int now) {
    float* data = vo_kelp_KELP_Data.begin();
    data[kDataTotalUpdates] += 1;
    data[kDataUpdatesThisSecond] += 1;
    // In either direction, so a clock that jumps back starts a new sample too.
    if (std::abs(static_cast<double>(now) - data[kDataUpdateSampleMs]) >= kStatsPeriodMs) {
        data[kDataUpdatesPerSecond] = data[kDataUpdatesThisSecond];
        data[kDataUpdatesThisSecond] = 0;
        data[kDataUpdateSampleMs] = static_cast<float>(now);
    }
}

int Toggle(int v) { return v == 0 ? 1 : 0; }

void FunctionKeys() {
    if (vo_input_KeyHit(kKeyFrameRate) > 0) {
        vo_kelp_KELP_DebugMode = Toggle(vo_kelp_KELP_DebugMode);
        vo_kelp_KELP_Set[kSetFrameRate] = vo_kelp_KELP_DebugMode;
    }
    if (vo_input_KeyHit(kKeyScreenshot) > 0) {
        vo_kelp_KELP_ScreenshotMode = Toggle(vo_kelp_KELP_ScreenshotMode);
        vo_kelp_KELP_Set[kSetScreenshot] = vo_kelp_KELP_ScreenshotMode;
    }
    if (vo_input_KeyHit(kKeyFullscreen) > 0) vo_kelp_FullscreenFlip();
    if (vo_input_KeyHit(kKeyQuit) > 0) voError(String());  // the normal quit: exit code 0
}

void EaseBackground() {
    float* style = vo_kelp_KELP_DrawStyle.begin();
    for (int c = 0; c < 3; ++c) {
        float& now = style[kStyleBgRed + c];
        now += (style[kStyleBgTargetRed + c] - now) / kBackgroundEase;
    }
}

}  // namespace

void vo_kelp_UpdateWorld() {
    CountUpdate(vo_app_Millisecs());
    if (vo_kelp_KELP_GameMode != kModePlaying) {
        vo_kelp_KELP_Paused = 0;
        vo_kelp_KELP_MenuPos[kMenuPosOutsidePlay] = 1;
    }
    FunctionKeys();
    EaseBackground();
    vo_kelp_DoPointer();
    vo_kelp_DoControls();
    vo_kelp_KELP_Set[kSetSfxVolume] = kelp::ClampVolumeSetting(vo_kelp_KELP_Set[kSetSfxVolume]);
    vo_kelp_ApplyMusicVolume();  // clamps the music setting too, so option changes apply at once
}
