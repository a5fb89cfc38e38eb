// The game-over sequence, one frame per call: the slide of the triangles and words as
// a function of the frame number, the banner words by reason, and the sequence's
// three events (music off, jingle, back to the menu).
#include "framework/game_over.h"

#include "framework/draw.h"
#include "framework/globals.h"
#include "framework/screen.h"
#include "framework/sound.h"
#include "framework/text.h"

namespace {

struct BannerRow {
  int reason;
  const char* first;
  const char* second;
};
constexpr BannerRow kBanners[] = {
    {kEndLevelComplete, "Level", "Complete"},
    {kEndQuit, "Quit", "Game"},
    {kEndCuddled, "You Got", "Cuddled"},
    {kEndOutOfTime, "Out Of", "Time"},
    {kEndWellDone, "!Well", "Done!"},
};
constexpr BannerRow kDefaultBanner = {kEndGameOver, "Game", "Over"};

constexpr int kHoldFrom = 40;    // g at which the words arrive
constexpr int kWordSpeed = 32;   // pixels per frame of g
constexpr int kWordGap = 36;     // each word sits this far from the middle
constexpr float kTriangleAlpha = 0.75f;

}  // namespace

namespace kelp {

void BannerWords(int reason, String& first, String& second) {
  const BannerRow* row = &kDefaultBanner;
  for (const BannerRow& r : kBanners) {
    if (r.reason == reason) row = &r;
  }
  first = String(row->first);
  second = String(row->second);
}

// g runs 1..89 up to frame 90 and then back down (160 - n), so the way out mirrors the
// way in; h is negative while the words are away from the middle.
void GameOverSlide(int n, int& h, int& a) {
  const int g = n <= kGameOverTurn ? n - 1 : kGameOverFrames - n;
  h = (g - kHoldFrom) * kWordSpeed;
  if (h > 0) {
    h = 0;
    a = 0;
  } else {
    a = h * 2 + 320;
    if (a > 0) a = 0;
  }
}

}  // namespace kelp

int vo_kelp_EndGame(int reason) {
  if (vo_kelp_KELP_EndofGame <= 0) {
    vo_kelp_KELP_EndofGame = 1;
    vo_kelp_KELP_EndReason = reason;
  }
  return 0;
}

int vo_kelp_GameOver() {
  vo_kelp_ResetDraw();
  const int n = vo_kelp_KELP_EndofGame + 1;
  vo_kelp_KELP_EndofGame = n;
  int h = 0, a = 0;
  kelp::GameOverSlide(n, h, a);

  const float W = static_cast<float>(vo_kelp_jscrw), H = static_cast<float>(vo_kelp_jscrh);
  const float fa = static_cast<float>(a);
  vo_kelp_SetRot(45);
  vo_kelp_SetCol(50, 50, 0, kTriangleAlpha);
  vo_kelp_Triangle(fa - 124, -128, fa + W + 132, H + 128, fa - 124, H + 128);
  vo_kelp_SetCol(50, 25, 0, kTriangleAlpha);
  vo_kelp_Triangle(-128 - fa, -128, W + 132 - fa, -128, W + 132 - fa, H + 128);

  vo_kelp_ResetDraw();
  vo_kelp_SetCol(255, 255, 255, 1);
  vo_kelp_SetSize(2, 2);
  String first, second;
  kelp::BannerWords(vo_kelp_KELP_EndReason, first, second);
  const float middle = static_cast<float>(vo_kelp_jscrh / 2);
  const float fh = static_cast<float>(h);
  vo_kelp_Text(W * 0.35f, middle - fh - kWordGap, first, 1, 1);
  vo_kelp_Text(W * 0.65f, middle + fh + kWordGap, second, 1, 1);

  if (n == kGameOverMusicStop) vo_kelp_StopTune();
  if (n == kGameOverJingle) vo_kelp_PlaySFX(kGameOverJingleSfx, 1, 1, 0);
  if (n == kGameOverTurn) vo_kelp_KELP_GameMode = kGameOverToMenuMode;
  if (n > kGameOverFrames) {
    vo_kelp_KELP_EndofGame = 0;
    vo_kelp_KELP_EndReason = 0;
  }
  return 0;
}
