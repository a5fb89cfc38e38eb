// The game's tune "Glitch" (518/sfx/Glitch.ogg): a looping chiptune in A minor at
// 150 beats per minute, 24 bars of 1.6 s (38.4 s), stereo 44.1 kHz Ogg Vorbis.
// It is rendered into a circular buffer exactly one loop long, so the tails of the last
// notes ring on over the first ones and the end joins the start without a seam.
#pragma once

#include <string>
#include <vector>

namespace datagen {

inline constexpr int kTuneBars = 24;
inline constexpr int kStepsPerBar = 16;
inline constexpr int kStepFrames = 4410;  // one sixteenth note at 150 bpm, 44.1 kHz

struct StereoBuffer {
  std::vector<float> left, right;
};

StereoBuffer RenderTune();
bool WriteTune(const std::string& dir);

}  // namespace datagen
