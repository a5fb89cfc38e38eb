// Voice rendering. Square and saw use PolyBLEP corrections at their steps, which keeps
// high notes free of the harsh aliasing of naive chip waves.
#include "tools/datagen/synth.h"

#include <algorithm>
#include <cmath>

namespace datagen {

namespace {

// Renders voices sample by sample and finishes the mixed result. Render is the shared core: it
// runs pitch, waveform, low-pass and envelope for one voice and hands samples to a callback, which
// lets RenderVoice add into a growing mono buffer and RenderVoiceLooped into a fixed stereo ring.
// Both add to what is there, so a sound is built by repeated calls and finished once, after its
// last voice, by FinishSound for one-shots or RemoveDcLooped for loops.
constexpr double kTwoPi = 6.283185307179586;

// Smooths an upward step at phase 0, where t is the phase and dt its advance per sample. Only the
// samples within one dt of the step change: with dt = 0.01 and t = 0.005 the result is −0.25.
double PolyBlep(double t, double dt) {
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0;
  }
  if (t > 1.0 - dt) {
    t = (t - 1.0) / dt;
    return t * t + t + t + 1.0;
  }
  return 0.0;
}

float Envelope(const Voice& v, double t) {
  // The floors here and below keep divisors above zero and stop very short ramps from clicking.
  const double attack = std::max(v.attack, 0.0015f);
  if (t < attack) return static_cast<float>(t / attack);
  double level;
  const double td = t - attack;
  level = td < v.decay ? 1.0 - (1.0 - v.sustain) * (td / std::max(v.decay, 1e-4f)) : v.sustain;
  if (t > v.length) {
    // Release from whatever level the gate ended at.
    const double atGate = v.length < attack ? v.length / attack
                          : (v.length - attack) < v.decay ? 1.0 - (1.0 - v.sustain) * ((v.length - attack) / std::max(v.decay, 1e-4f))
                                                          : v.sustain;
    const double r = (t - v.length) / std::max(v.release, 0.002f);
    return r >= 1.0 ? 0.0f : static_cast<float>(atGate * (1.0 - r));
  }
  return static_cast<float>(level);
}

// Small deterministic noise source (xorshift32).
struct Noise {
  // Must not be 0, a state xorshift never leaves; Render replaces a zero seed with 1.
  uint32_t s;
  float Next() {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return static_cast<float>(s) / 2147483648.0f - 1.0f;
  }
};

// Passes emit an index counted from the voice's own start; placing it at v.start is the caller's
// job.
template <typename Emit>
void Render(const Voice& v, Emit emit) {
  const int n = static_cast<int>(VoiceDuration(v) * kSampleRate);
  double phase = 0.0;
  Noise noise{v.seed ? v.seed : 1u};
  float held = noise.Next();
  double noiseClock = 0.0;
  float lp = 0.0f;
  const double slideTime = v.slide > 0 ? v.slide : v.length;
  // A coefficient of 1 makes the filter pass its input through, so no separate unfiltered path is
  // needed.
  const double lpAlpha = v.lowpassHz > 0 ? 1.0 - std::exp(-kTwoPi * v.lowpassHz / kSampleRate) : 1.0;
  for (int i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / kSampleRate;
    double hz = v.hz;
    // Moves by equal ratios: 240 to 720 Hz passes about 416 Hz halfway. The min holds endHz once
    // the slide is over.
    if (v.endHz > 0) hz = v.hz * std::pow(static_cast<double>(v.endHz) / v.hz, std::min(1.0, t / slideTime));
    if (v.arpHz > 0) hz *= std::pow(2.0, v.arpeggio[static_cast<int>(t * v.arpHz) % 3] / 12.0);
    if (v.vibratoHz > 0) hz *= std::pow(2.0, v.vibratoSemitones * std::sin(kTwoPi * v.vibratoHz * t) / 12.0);
    const double dt = hz / kSampleRate;
    double s = 0.0;
    switch (v.wave) {
      case Wave::kSquare: {
        s = phase < v.duty ? 1.0 : -1.0;
        s += PolyBlep(phase, dt);
        // Shifts the phase so that the falling edge at duty lands on 0, then subtracts because
        // this step goes down.
        s -= PolyBlep(std::fmod(phase + 1.0 - v.duty, 1.0), dt);
        s -= 2.0 * v.duty - 1.0;  // centre the wave: a narrow pulse has a DC part
        break;
      }
      case Wave::kSaw: s = 2.0 * phase - 1.0 - PolyBlep(phase, dt); break;
      case Wave::kTriangle: s = 1.0 - 4.0 * std::fabs(phase - 0.5); break;
      case Wave::kSine: s = std::sin(kTwoPi * phase); break;
      case Wave::kNoise:
        noiseClock += dt;
        // A loop, because a rate above the sample rate needs several draws for one sample.
        while (noiseClock >= 1.0) {
          noiseClock -= 1.0;
          held = noise.Next();
        }
        s = held;
        break;
    }
    // Accumulating phase, rather than computing it from t × hz, keeps the wave continuous while
    // the pitch changes.
    phase += dt;
    phase -= std::floor(phase);
    lp += static_cast<float>(lpAlpha * (s - lp));
    emit(i, lp * Envelope(v, t) * v.volume);
  }
}

}  // namespace

float VoiceDuration(const Voice& v) { return v.length + std::max(v.release, 0.002f); }

void RenderVoice(const Voice& v, std::vector<float>& out) {
  const size_t first = static_cast<size_t>(v.start * kSampleRate);
  const size_t need = first + static_cast<size_t>(VoiceDuration(v) * kSampleRate) + 1;
  if (out.size() < need) out.resize(need, 0.0f);
  Render(v, [&](int i, float s) { out[first + i] += s; });
}

void RenderVoiceLooped(const Voice& v, std::vector<float>& left, std::vector<float>& right) {
  const size_t frames = left.size();
  // Rounded, so a float time just under a sample boundary still lands on it.
  const size_t first = static_cast<size_t>(std::llround(v.start * kSampleRate));
  // Maps pan −1..1 to an angle of 0..π/2. Centre gives both sides a gain of 1; hard left gives √2
  // and 0.
  const float a = (std::clamp(v.pan, -1.0f, 1.0f) + 1.0f) * 0.25f * 3.14159265f;
  const float gl = std::cos(a) * 1.41421356f, gr = std::sin(a) * 1.41421356f;
  Render(v, [&](int i, float s) {
    const size_t k = (first + i) % frames;
    left[k] += s * gl;
    right[k] += s * gr;
  });
}

namespace {

// One-pole high-pass at about 15 Hz.
struct DcBlocker {
  double x1 = 0, y1 = 0;
  static constexpr double kR = 0.9979;
  float Run(float x) {
    const double y = x - x1 + kR * y1;
    x1 = x;
    y1 = y;
    return static_cast<float>(y);
  }
};

}  // namespace

// Scaling comes last because DC removal and the fades both change the peak. A silent buffer is
// left unscaled.
void FinishSound(std::vector<float>& s, float peak, float fadeIn, float fadeOut) {
  if (s.empty()) return;
  double mean = 0;
  for (float x : s) mean += x;
  mean /= s.size();
  DcBlocker dc;
  for (float& x : s) x = dc.Run(static_cast<float>(x - mean));
  const size_t in = std::min(s.size(), static_cast<size_t>(fadeIn * kSampleRate));
  const size_t out = std::min(s.size(), static_cast<size_t>(fadeOut * kSampleRate));
  for (size_t i = 0; i < in; ++i) s[i] *= static_cast<float>(i) / in;
  for (size_t i = 0; i < out; ++i) s[s.size() - 1 - i] *= static_cast<float>(i) / out;
  float top = 0;
  for (float x : s) top = std::max(top, std::fabs(x));
  if (top > 0)
    for (float& x : s) x *= peak / top;
}

void RemoveDcLooped(std::vector<float>& s) {
  DcBlocker dc;
  for (float x : s) dc.Run(x);
  for (float& x : s) x = dc.Run(x);
}

}  // namespace datagen
