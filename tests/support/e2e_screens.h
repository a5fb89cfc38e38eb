// What the end-to-end tests recognise in a screenshot of the game: the loading
// screen's backdrop, the menus' blue, the stages' background colours and the game-over
// banner. One place for these colours, so a changed palette is mended once.
#pragma once

#include <algorithm>
#include <iterator>

#include "tests/support/e2e_program.h"  // Rgb, Distance, Picture, Dominant

namespace e2e {

inline constexpr Rgb kLoadingBackdrop{180, 160, 120};
inline constexpr Rgb kMenuBlue{0, 0, 128};  // the main menu and the difficulty page
inline constexpr Rgb kStageColours[] = {{0, 0, 0}, {90, 0, 0}, {0, 90, 0}, {0, 0, 90}};
// How far a screenshot's dominant colour may be from a backdrop's: the glitches and
// sprites move it a little.
inline constexpr double kBackdropNear = 24;
inline constexpr double kStageNear = 20;

inline bool IsStageColour(Rgb c) {
  return std::any_of(std::begin(kStageColours), std::end(kStageColours), [&](Rgb s) { return Distance(c, s) < kStageNear; });
}
inline bool IsLoading(const Picture& p) { return Distance(Dominant(p), kLoadingBackdrop) < kBackdropNear; }
inline bool IsMenuBlue(const Picture& p) { return Distance(Dominant(p), kMenuBlue) < kBackdropNear; }
inline bool IsStage(const Picture& p) { return IsStageColour(Dominant(p)); }

// The game-over banner's triangles, (50, 50, 0) and (50, 25, 0) at alpha 0.75, over a
// stage's background or, from the banner's frame 90, over the menu's blue.
inline bool BannerPixel(Rgb c) {
  constexpr double kAlpha = 0.75, kNear = 6;
  for (Rgb tri : {Rgb{50, 50, 0}, Rgb{50, 25, 0}}) {
    for (Rgb under : {kStageColours[0], kStageColours[1], kStageColours[2], kStageColours[3], kMenuBlue}) {
      if (Distance(c, Blend(tri, kAlpha, under)) < kNear) return true;
    }
  }
  return false;
}
// While closed, the triangles cover the screen but for the glitch tiles, sprites and
// words drawn under and over them.
inline constexpr double kClosedBannerShare = 0.4;
inline double BannerShare(const Picture& p) { return p.Share(BannerPixel); }
inline bool IsBanner(const Picture& p) { return BannerShare(p) > kClosedBannerShare; }

}  // namespace e2e
