// What the end-to-end tests recognise in a screenshot of the game: the loading
// screen's backdrop, the menus' blue, the stages' background colours, the game-over
// banner and the row a menu list marks as selected. One place for these, so a changed
// palette or layout is mended once.
#pragma once

#include <algorithm>
#include <iterator>
#include <vector>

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

// The row of a menu list that carries the "> " mark of the selection, counted from the
// list's top row, or -1: the main menu's and the difficulty page's lists are white
// text in the lower left of the window, and the selected row starts with a narrow
// ">" and a space where every other row starts with a whole word. Sizes are shares
// of the window, so any window size will do.
inline bool TextPixel(Rgb c) { return c.r >= 200 && c.g >= 200 && c.b >= 200; }
inline int MarkedMenuRow(const Picture& p) {
  const int x0 = p.width / 5, x1 = p.width * 4 / 5, y0 = p.height * 11 / 20, y1 = p.height;
  const int minRowHeight = p.height / 60, wordGap = p.width / 64, markWidth = p.width / 40;
  // The rows: runs of lines holding text.
  std::vector<std::pair<int, int>> rows;
  for (int y = y0; y < y1; ++y) {
    const bool text = p.Count(TextPixel, x0, y, x1, y + 1) >= 2;
    if (text && (rows.empty() || rows.back().second < y - 2)) rows.push_back({y, y + 1});
    if (text) rows.back().second = y + 1;
  }
  std::erase_if(rows, [&](const auto& r) { return r.second - r.first < minRowHeight; });
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // The row's first run of columns with text, and the gap after it.
    int start = -1, end = -1, gap = 0;
    for (int x = x0; x < x1; ++x) {
      const bool text = p.Count(TextPixel, x, rows[i].first, x + 1, rows[i].second) > 0;
      if (start < 0) {
        if (text) start = end = x;
      } else if (text) {
        if (x - end - 1 >= wordGap) {
          gap = x - end - 1;
          break;
        }
        end = x;
      }
    }
    if (start >= 0 && end - start + 1 <= markWidth && gap >= wordGap) return static_cast<int>(i);
  }
  return -1;
}

// Moves the selection of the menu list in `window` to `row` with Down presses of a
// human length, each press waiting for the mark to move before the next (a loaded or
// sanitizer build may draw only a few frames a second). A reading counts once two
// screenshots in a row agree. False when no mark shows, or a press moves it nowhere
// within `seconds`.
inline bool SelectMenuRow(const std::string& window, const std::string& shotPath, int row, double seconds = 10) {
  auto settled = [&](auto accept) {
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    int last = -2;
    while (Clock::now() < end) {
      Picture p;
      const int mark = ShootWindow(window, shotPath, p) ? MarkedMenuRow(p) : -1;
      if (mark == last && accept(mark)) return mark;
      last = mark;
      Pause(0.05);
    }
    return -1;
  };
  int at = settled([](int mark) { return mark >= 0; });
  for (int presses = 0; at >= 0 && at != row && presses < 16; ++presses) {
    const int from = at;
    PressKey("Down", 0);
    at = settled([from](int mark) { return mark >= 0 && mark != from; });
  }
  return at == row;
}

}  // namespace e2e
