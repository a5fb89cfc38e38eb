// The shared menu backdrop: colour-wheel background and drifting tiles.
#include "framework/menu_backdrop.h"

#include <cmath>

#include "framework/draw.h"
#include "framework/globals.h"
#include "framework/screen.h"  // vo_kelp_BGRot, vo_kelp_ResetDraw

namespace {

constexpr float kTurnPerMs = 0.015625f;  // wheel degrees, and tile pixels, per millisecond
constexpr int kFirstColumn = -1;         // one column left of the screen covers the drift
constexpr int kLastColumn = 14;
constexpr int kLastRow = 14;
constexpr float kTileAlpha = 0.2f;

}  // namespace

void vo_kelp__MenuBackdrop(int ms) {
  const float turn = static_cast<float>(ms) * kTurnPerMs;
  vo_kelp_BGRot(turn, 1, 0.4f);

  float d = std::fmod(turn, static_cast<float>(kBackdropTilePitch));
  if (d < 0) d += kBackdropTilePitch;
  const int frames = vo_kelp_KELP_ImgD[kImgOptionsSheet];
  const int frame = frames > 0 ? kBackdropTileFrame % frames : kBackdropTileFrame;
  vo_kelp_SetCol(255, 255, 255, kTileAlpha);
  for (int j = kFirstColumn; j <= kLastColumn; ++j) {
    for (int k = 0; k <= kLastRow; ++k) {
      vo_kelp_DrawImg(kImgOptionsSheet, static_cast<float>(kBackdropTilePitch * j) + d,
                      static_cast<float>(kBackdropTilePitch * k) - d, frame);
    }
  }
  vo_kelp_ResetDraw();
}
