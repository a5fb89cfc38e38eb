// The sound effects and the tune, decoded by the game's readers: audible, never
// clipped, free of DC and of clicks at their ends, and a tune that loops without a seam.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

#include "tests/tools/data_files.h"

namespace datatest {
namespace {

struct Level {
  double peak = 0, rms = 0, mean = 0;
  int clipped = 0;
};

Level Measure(const std::vector<int16_t>& s, int channels, int channel) {
  Level l;
  size_t n = 0;
  for (size_t i = channel; i < s.size(); i += channels, ++n) {
    const double v = s[i] / 32768.0;
    l.peak = std::max(l.peak, std::fabs(v));
    l.rms += v * v;
    l.mean += v;
    l.clipped += s[i] >= 32767 || s[i] <= -32767;
  }
  if (n) l.rms = std::sqrt(l.rms / n), l.mean /= n;
  return l;
}

struct SoundCase {
  const char* file;
  double minSeconds, maxSeconds;
};

constexpr SoundCase kSounds[] = {
    {"518/sfx/001.wav", 0.02, 0.3}, {"518/sfx/002.wav", 0.02, 0.3}, {"518/sfx/003.wav", 0.05, 0.5},
    {"518/sfx/004.wav", 0.05, 0.6}, {"518/sfx/005.wav", 0.05, 0.6}, {"518/sfx/006.wav", 0.1, 0.8},
    {"518/sfx/007.wav", 0.05, 0.5}, {"518/sfx/008.wav", 0.05, 0.5}, {"518/sfx/009.wav", 0.05, 0.5},
    {"518/sfx/010.wav", 0.3, 1.5},  {"518/sfx/011.wav", 0.2, 1.2},  {"518/sfx/012.wav", 0.1, 0.8},
    {"518/sfx/013.wav", 0.4, 1.6},  {"common/095.wav", 0.3, 1.5},   {"common/096.wav", 0.8, 2.5},
    {"common/098.wav", 0.02, 0.2},  {"common/099.wav", 0.05, 0.5},
};

TEST(DataSounds, EffectsAreShortAudibleUnclippedAndClickFree) {
  for (const SoundCase& c : kSounds) {
    SCOPED_TRACE(c.file);
    const Pcm w = LoadSound(kData + c.file);
    ASSERT_TRUE(w.ok()) << "the game's WAV reader refuses it";
    EXPECT_EQ(w.bytesPerSample, 2);
    EXPECT_GE(w.rate, 22050);
    const double seconds = static_cast<double>(w.length) / w.rate;
    EXPECT_GE(seconds, c.minSeconds);
    EXPECT_LE(seconds, c.maxSeconds);
    const Level l = Measure(w.samples, w.channels, 0);
    EXPECT_GE(l.peak, 0.3) << "too quiet";
    EXPECT_LE(l.peak, 0.95) << "no headroom";
    EXPECT_EQ(l.clipped, 0);
    EXPECT_GE(l.rms, 0.03) << "hardly audible";
    EXPECT_LE(std::fabs(l.mean), 0.01) << "DC offset";
    // Both ends start and stop at silence: the first and last millisecond stay low.
    const size_t ms = w.rate / 1000 * w.channels;
    for (size_t i = 0; i < ms; ++i) {
      EXPECT_LE(std::abs(w.samples[i]) / 32768.0, l.peak * (0.02 + 0.98 * i / ms)) << "click at the start";
      EXPECT_LE(std::abs(w.samples[w.samples.size() - 1 - i]) / 32768.0, 0.02) << "click at the end";
    }
  }
}

class Tune : public ::testing::Test {
 protected:
  void SetUp() override {
    Pcm tune = LoadSound(kData + "518/sfx/Glitch.ogg");
    ASSERT_TRUE(tune.ok()) << "the game's Ogg reader cannot decode the tune";
    channels = tune.channels;
    rate = tune.rate;
    frames = tune.length;
    pcm = std::move(tune.samples);
  }
  int channels = 0, rate = 0, frames = 0;
  std::vector<int16_t> pcm;
};

TEST_F(Tune, LastsAWholeNumberOfBarsOfAtLeastThirtySeconds) {
  EXPECT_EQ(rate, 44100);
  EXPECT_EQ(channels, 2);
  EXPECT_GE(frames, 30 * rate);
  // 150 beats a minute: a bar of four beats is 70560 frames. A loop of whole bars keeps
  // the beat going across the restart.
  EXPECT_EQ(frames % 70560, 0) << frames << " frames";
}

TEST_F(Tune, IsLoudEnoughAndNeverClips) {
  for (int ch = 0; ch < channels; ++ch) {
    const Level l = Measure(pcm, channels, ch);
    EXPECT_EQ(l.clipped, 0) << "channel " << ch;
    EXPECT_GE(l.rms, 0.05) << "channel " << ch;
    EXPECT_LE(std::fabs(l.mean), 0.01) << "channel " << ch;
  }
}

// Looping plays the last frame and then the first: that step must look like any other
// step of the tune, not like a cut.
TEST_F(Tune, EndJoinsTheStartWithoutAJump) {
  for (int ch = 0; ch < channels; ++ch) {
    std::vector<int> steps;
    for (int i = 1; i < frames; ++i) steps.push_back(std::abs(pcm[i * channels + ch] - pcm[(i - 1) * channels + ch]));
    std::sort(steps.begin(), steps.end());
    const int typical = steps[steps.size() * 99 / 100];
    const int seam = std::abs(pcm[ch] - pcm[static_cast<size_t>(frames - 1) * channels + ch]);
    EXPECT_LE(seam, typical) << "channel " << ch;
    // The level just before the end and just after the start match too (no fade, no
    // missing tail): compare the last and first 10 ms.
    double before = 0, after = 0;
    const int w = rate / 100;
    for (int i = 0; i < w; ++i) {
      before += std::abs(pcm[static_cast<size_t>(frames - 1 - i) * channels + ch]);
      after += std::abs(pcm[static_cast<size_t>(i) * channels + ch]);
    }
    EXPECT_GT(before, 0.2 * after) << "channel " << ch;
    EXPECT_GT(after, 0.2 * before) << "channel " << ch;
  }
}

}  // namespace
}  // namespace datatest
