// FlashMeter: counts the flashes in a sequence of frames the way photosensitivity
// guidelines do. Each frame is averaged into cells of kCell x kCell pixels; each cell
// follows its relative luminance and its saturated-red value, and a cell's transition is
// a change of at least the rule's threshold between a turning point and now, against the
// direction of its last transition. A flash is a pair of opposing transitions; a second
// of frames fails when more than three flashes happen in cells covering a quarter of the
// frame or more. The meter only measures; the test decides what to do with the figures.
//
//   general: luminance change >= 0.1 with the darker state below 0.8
//   red:     value 320 * (R - G - B) of a saturated red (R / (R + G + B) >= 0.8, linear
//            R, G, B; 0 otherwise), change >= 20
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

class FlashMeter {
 public:
  static constexpr int kCell = 8;                  // pixels per side of one analysed cell
  static constexpr double kAreaLimit = 0.25;       // share of the frame
  static constexpr double kFlashLimit = 3.0;       // flashes in one second, at most
  static constexpr float kLuminanceStep = 0.1f;    // a general transition
  static constexpr float kDarkLimit = 0.8f;        // ... whose darker state is below this
  static constexpr float kRedStep = 20.0f;         // a red transition
  static constexpr float kRedShare = 0.8f;         // R / (R + G + B) of a saturated red
  static constexpr float kRedScale = 320.0f;

  // The worst second of one rule: the most flashes that cells covering kAreaLimit of
  // the frame reached within one second, and where that second began.
  struct Worst {
    double flashes = 0;      // transitions / 2 of the quarter of cells flashing most
    double area = 0;         // share of the frame flashing at least that often then
    double overLimit = 0;    // share of the frame flashing more than kFlashLimit then
    int firstFrame = 0;      // first frame of that second
    bool Fails() const { return overLimit >= kAreaLimit; }
  };

  // `rate`: frames per second of the sequence (the window the flashes are counted in).
  FlashMeter(int width, int height, int rate)
      : cols_(width / kCell), rows_(height / kCell), rate_(rate), general_(Cells(), rate), red_(Cells(), rate) {}

  // One frame of 8-bit RGBA (or RGBX) pixels, `stride` bytes a row; only whole cells
  // are read. Row order does not matter as long as it is the same in every frame.
  void AddFrame(const unsigned char* rgba, int stride) {
    const std::array<float, 256>& lin = Linear();
    std::vector<float> lum(Cells()), red(Cells());
    constexpr float kPerCell = 1.0f / (kCell * kCell);
    for (int cy = 0; cy < rows_; ++cy) {
      for (int cx = 0; cx < cols_; ++cx) {
        float r = 0, g = 0, b = 0;
        for (int y = 0; y < kCell; ++y) {
          const unsigned char* p = rgba + static_cast<size_t>(cy * kCell + y) * stride + static_cast<size_t>(cx * kCell) * 4;
          for (int x = 0; x < kCell; ++x, p += 4) {
            r += lin[p[0]];
            g += lin[p[1]];
            b += lin[p[2]];
          }
        }
        r *= kPerCell, g *= kPerCell, b *= kPerCell;
        const int c = cy * cols_ + cx;
        lum[c] = 0.2126f * r + 0.7152f * g + 0.0722f * b;
        const float sum = r + g + b;
        red[c] = sum > 0 && r / sum >= kRedShare ? std::max(0.0f, (r - g - b) * kRedScale) : 0.0f;
      }
    }
    double mean = 0;
    for (float l : lum) mean += l;
    brightest_ = std::max(brightest_, lum.empty() ? 0 : mean / static_cast<double>(lum.size()));
    general_.Add(lum, kLuminanceStep, kDarkLimit, frames_);
    red_.Add(red, kRedStep, HUGE_VALF, frames_);
    ++frames_;
  }

  int Frames() const { return frames_; }
  int Rate() const { return rate_; }
  // The highest mean luminance of a frame so far: a read-back that only ever sees an
  // empty buffer stays at 0.
  double BrightestMean() const { return brightest_; }
  const Worst& General() const { return general_.worst; }
  const Worst& Red() const { return red_.worst; }

  // sRGB 8-bit value to linear light, 0 .. 1.
  static const std::array<float, 256>& Linear() {
    static const std::array<float, 256> table = [] {
      std::array<float, 256> t{};
      for (int i = 0; i < 256; ++i) {
        const double s = i / 255.0;
        t[i] = static_cast<float>(s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4));
      }
      return t;
    }();
    return table;
  }

 private:
  int Cells() const { return cols_ * rows_; }

  // One rule over every cell: each cell's last turning point and direction, and which
  // cells changed in each of the last `rate` frames.
  struct Rule {
    Rule(int cells, int rate)
        : low(cells), high(cells), dir(cells, 0), recent(static_cast<size_t>(rate), std::vector<uint8_t>(cells, 0)),
          counts(cells, 0) {}

    void Add(const std::vector<float>& v, float step, float darkLimit, int frame) {
      const size_t n = v.size();
      std::vector<uint8_t>& changed = recent[static_cast<size_t>(frame) % recent.size()];
      for (size_t c = 0; c < n; ++c) {
        counts[c] -= changed[c];  // the frame one second back leaves the window
        changed[c] = 0;
        if (frame == 0) {
          low[c] = high[c] = v[c];
          continue;
        }
        if (dir[c] != 1 && v[c] - low[c] >= step && low[c] < darkLimit) {
          dir[c] = 1;
        } else if (dir[c] != -1 && high[c] - v[c] >= step && v[c] < darkLimit) {
          dir[c] = -1;
        } else {
          low[c] = std::min(low[c], v[c]);
          high[c] = std::max(high[c], v[c]);
          continue;
        }
        low[c] = high[c] = v[c];  // the new turning point
        changed[c] = 1;
        ++counts[c];
      }
      Measure(frame);
    }

    // The second that ends with this frame, against the worst so far.
    void Measure(int frame) {
      const int window = static_cast<int>(recent.size());
      std::vector<int> atLeast(static_cast<size_t>(window) + 2, 0);  // cells with >= k transitions
      for (int k : counts) ++atLeast[static_cast<size_t>(k)];
      for (int k = window; k >= 0; --k) atLeast[static_cast<size_t>(k)] += atLeast[static_cast<size_t>(k) + 1];
      const double cells = static_cast<double>(counts.size());
      int top = 0;  // most transitions reached by a quarter of the cells
      for (int k = window; k > 0; --k) {
        if (atLeast[static_cast<size_t>(k)] / cells >= kAreaLimit) {
          top = k;
          break;
        }
      }
      const int over = static_cast<int>(std::floor(kFlashLimit * 2)) + 1;  // transitions of more than 3 flashes
      Worst w;
      w.flashes = top / 2.0;
      w.area = top > 0 ? atLeast[static_cast<size_t>(top)] / cells : 0;
      w.overLimit = atLeast[static_cast<size_t>(std::min(over, window + 1))] / cells;
      w.firstFrame = std::max(0, frame - window + 1);
      if (w.flashes > worst.flashes || (w.flashes == worst.flashes && w.area > worst.area)) worst = w;
    }

    std::vector<float> low, high;
    std::vector<int8_t> dir;
    std::vector<std::vector<uint8_t>> recent;  // ring of the last `rate` frames
    std::vector<int> counts;                   // transitions per cell in that window
    Worst worst;
  };

  int cols_, rows_, rate_;
  int frames_ = 0;
  double brightest_ = 0;
  Rule general_, red_;
};
