// The loading screen: one asset-table step per update for 361 updates, a backdrop, the
// logo falling together tile by tile, and the "Loading" text. Pictures are decoded in
// the background and uploaded a band per update, appearing in their slots when
// complete; the last step waits for any still under way. Loading never waits for a
// missing file: it leaves its slot empty. The game's tune is decoded a slice per step
// in the background of the later steps.
#include "game/assets.h"
#include "game/my_game.h"
#include "framework/draw.h"
#include "framework/globals.h"
#include "framework/screen.h"
#include "framework/sound.h"
#include "framework/text.h"

namespace {

constexpr int kLogoTiles = 32;          // 32 x 32 tiles of 32 pixels, drawn at half size
constexpr float kTilePitch = 15.99f;
constexpr float kLogoHalf = 239.85f;    // 15 tile pitches: the logo's centre offset
constexpr int kLogoFirstStep = 3;       // the logo is drawn from this step on
constexpr int kDotCycle = 12;

void LoadRow(const AssetRow& row) {
  switch (row.kind) {
    case AssetKind::kFont: vo_kelp_QueueFont(row.slot, String(row.name)); break;
    case AssetKind::kImage:
      vo_kelp_QueueImg(row.slot, String(row.name), row.frameWidth, row.frameHeight, row.frames);
      break;
    case AssetKind::kSound: vo_kelp_LoadSFX(row.slot, -1); break;
    case AssetKind::kPlaySound: vo_kelp_PlaySFX(row.slot); break;
    case AssetKind::kTune: vo_kelp_PrepareTune(String(row.name)); break;
  }
}

// Each tile falls along a parabola and rests once s reaches 30 - 0.25 (k - 0.3 j):
// the bottom rows land first, slightly earlier towards the right.
//
//   lift = 5 v^2 for v = 30 - 0.25 (k - 0.3 j) - s > 0, else 0
void DrawFallingLogo(int s) {
  vo_kelp_ResetDraw();
  vo_kelp_SetSize(0.5f, 0.5f);
  vo_kelp_SetCol(255, 255, 255, kKeepAlpha);
  int frames = vo_kelp_KELP_ImgD[c_MyGame::kImgLoaderTiles];
  if (frames <= 0) frames = 1;
  const float left = static_cast<float>(vo_kelp_jscrw / 2) - kLogoHalf;
  const float top = static_cast<float>(vo_kelp_jscrh / 2) - kLogoHalf;
  for (int j = 0; j < kLogoTiles; ++j) {
    for (int k = 0; k < kLogoTiles; ++k) {
      if (vo_kelp_Sprtup > kQueueLastIndex) return;
      const float v = 30.0f - 0.25f * (static_cast<float>(k) - 0.3f * static_cast<float>(j)) - static_cast<float>(s);
      const float lift = v > 0 ? 5.0f * v * v : 0.0f;
      vo_kelp_DrawImg(c_MyGame::kImgLoaderTiles, left + kTilePitch * static_cast<float>(j),
                      top + kTilePitch * static_cast<float>(k) - lift, (j + kLogoTiles * k) % frames);
    }
  }
}

}  // namespace

int c_MyGame::p_LoadScreen() {
  const int step = vo_kelp_KELP_Loader;
  if (step == 1) vo_kelp_KELP_Set[kSetLoaded] = 1;
  vo_kelp_PrepareTuneStep();  // a slice of the tune started at an earlier step
  for (int i = 0; i < kAssetCount; ++i) {
    if (kAssetTable[i].step == step) LoadRow(kAssetTable[i]);
  }
  // A band of the pictures under way; loading ends only once every one is in, so on a
  // slow machine the last step lasts as long as the pictures take.
  const bool picturesPending = vo_kelp_LoadImgStep();
  if (step <= kLoadSteps) {
    vo_kelp_KELP_Loader = step + 1;
    vo_kelp_KELP_MenuPos[kMenuLogoDrop] = kLogoDropStart;
  } else if (!picturesPending) {
    vo_kelp_KELP_Loader = 0;
  }
  const int s = vo_kelp_KELP_Loader;

  vo_kelp_ResetDraw();
  vo_kelp_SetCol(180, 160, 120, kKeepAlpha);
  vo_kelp_Rect(-128, -128, static_cast<float>(vo_kelp_jscrw + 256), static_cast<float>(vo_kelp_jscrh + 256));

  if (s >= kLogoFirstStep) DrawFallingLogo(s);

  vo_kelp_ResetDraw();
  const String dots = vo_kelp_rstr(String(), s % kDotCycle + 1, String("."));
  if (vo_kelp_KELP_Font != 0) {
    vo_kelp_Text(static_cast<float>(vo_kelp_jscrw / 2), static_cast<float>(vo_kelp_jscrh - 64),
                 dots + String("Loading") + dots, 1, 1);
  }
  return 0;
}
