// Sound-effect recipes: each effect is a list of voices (synth.h) mixed and finished to
// a peak of about −2 dBFS with short fades at both ends.
#include "tools/datagen/sound_effects.h"

#include <cmath>
#include <cstdio>
#include <filesystem>

#include "tools/datagen/synth.h"
#include "tools/datagen/wav_writer.h"

namespace datagen {

namespace {

// Turns a table of voice lists into finished mono sounds and writes them as WAV files. Small
// helpers fill in a Voice, and a recipe joins the voices of one sound with its path and peak
// level. MakeSoundEffects mixes a recipe's voices into one buffer, then pads and finishes it;
// WriteSoundEffects saves the results in table order. Pitches count semitones from A4, so Note(3)
// is 440 × 2^(3/12), about 523 Hz.
float Note(int semitonesFromA4) { return 440.0f * std::pow(2.0f, semitonesFromA4 / 12.0f); }

// Decay spans the whole gate, so the level sinks steadily towards 0.35 instead of settling on a
// plateau. Slide stays 0, which makes a glide to endHz take the full gate as well; an endHz of 0
// holds the pitch.
Voice Sq(float start, float len, float hz, float endHz, float duty, float vol) {
  Voice v;
  v.wave = Wave::kSquare;
  v.start = start;
  v.length = len;
  v.hz = hz;
  v.endHz = endHz;
  v.duty = duty;
  v.volume = vol;
  v.decay = len;
  v.sustain = 0.35f;
  v.release = 0.02f;
  return v;
}

Voice With(Voice v, Wave w) {
  v.wave = w;
  return v;
}

// For noise, hz and endHz set how often a new random value is drawn, so a falling rate sounds
// duller. At 9000 a value is held for about 4.9 samples.
Voice Hiss(float start, float len, float hz, float endHz, float vol, unsigned seed) {
  Voice v = With(Sq(start, len, hz, endHz, 0.5f, vol), Wave::kNoise);
  v.seed = seed;
  return v;
}

struct Recipe {
  // Points at a string literal, so the SoundEffect that copies the pointer stays valid after the
  // recipe list is gone.
  const char* path;
  std::vector<Voice> voices;
  float peak;
};

std::vector<Recipe> Recipes() {
  std::vector<Recipe> r;
  r.push_back({"518/sfx/001.wav", {Sq(0, 0.045f, 420, 300, 0.25f, 0.5f), Hiss(0, 0.015f, 9000, 3000, 0.2f, 11)}, 0.75f});
  r.push_back({"518/sfx/002.wav", {Sq(0, 0.045f, 520, 640, 0.25f, 0.5f), Hiss(0, 0.015f, 10000, 4000, 0.2f, 12)}, 0.75f});
  r.push_back({"518/sfx/003.wav", {With(Sq(0, 0.12f, 330, 140, 0.5f, 0.7f), Wave::kTriangle), Sq(0, 0.05f, 660, 300, 0.5f, 0.25f)}, 0.8f});
  {
    Voice jump = Sq(0, 0.2f, 240, 720, 0.5f, 0.55f);
    // Shorter than the 0.2 s gate: the pitch reaches 720 Hz at 0.16 s and holds there for the last
    // 0.04 s.
    jump.slide = 0.16f;
    jump.sustain = 0.5f;
    jump.lowpassHz = 5000;
    r.push_back({"518/sfx/004.wav", {jump}, 0.8f});
  }
  r.push_back({"518/sfx/005.wav", {Hiss(0, 0.16f, 8000, 600, 0.5f, 5), Sq(0, 0.14f, 900, 160, 0.5f, 0.4f)}, 0.8f});
  {
    std::vector<Voice> chime;
    const int steps[] = {12, 16, 19, 24};
    for (int i = 0; i < 4; ++i) {
      // Adding 3 moves the steps from A to C: 12 + 3 = 15 semitones above A4 is C6, then E6, G6
      // and C7. Notes start 45 ms apart with 50 ms gates, so they overlap slightly.
      Voice v = Sq(i * 0.045f, i == 3 ? 0.16f : 0.05f, Note(steps[i] + 3), 0, 0.125f, 0.4f);
      v.sustain = 0.6f;
      v.release = i == 3 ? 0.12f : 0.02f;
      chime.push_back(v);
    }
    r.push_back({"518/sfx/006.wav", chime, 0.8f});
  }
  r.push_back({"518/sfx/007.wav", {With(Sq(0, 0.1f, 520, 260, 0.5f, 0.7f), Wave::kTriangle), Hiss(0, 0.01f, 12000, 5000, 0.2f, 7)}, 0.8f});
  r.push_back({"518/sfx/008.wav", {Sq(0, 0.08f, 700, 440, 0.5f, 0.45f), With(Sq(0, 0.08f, 350, 220, 0.5f, 0.4f), Wave::kTriangle)}, 0.8f});
  {
    Voice pew = With(Sq(0, 0.13f, 1500, 260, 0.5f, 0.45f), Wave::kSaw);
    pew.slide = 0.11f;
    pew.lowpassHz = 7000;
    r.push_back({"518/sfx/009.wav", {pew, Hiss(0, 0.03f, 9000, 2000, 0.2f, 9)}, 0.8f});
  }
  {
    Voice rumble = Hiss(0, 0.55f, 3000, 180, 0.7f, 10);
    rumble.decay = 0.5f;
    rumble.sustain = 0.1f;
    rumble.release = 0.25f;
    rumble.lowpassHz = 3500;
    Voice thump = With(Sq(0, 0.3f, 110, 38, 0.5f, 0.8f), Wave::kSine);
    thump.release = 0.1f;
    r.push_back({"518/sfx/010.wav", {rumble, thump}, 0.85f});
  }
  {
    Voice whistle = Sq(0, 0.5f, 1800, 450, 0.25f, 0.35f);
    whistle.sustain = 0.8f;
    whistle.decay = 0.4f;
    whistle.vibratoHz = 14;
    whistle.vibratoSemitones = 0.3f;
    whistle.lowpassHz = 6000;
    whistle.release = 0.06f;
    r.push_back({"518/sfx/011.wav", {whistle}, 0.7f});
  }
  {
    Voice zap = Sq(0, 0.22f, 300, 1200, 0.3f, 0.35f);
    zap.arpHz = 40;
    // Entry 0 keeps its default of 0, so the pitch cycles through 0, +7 and −5 semitones, 25 ms
    // each at 40 Hz, on top of the upward slide.
    zap.arpeggio[1] = 7;
    zap.arpeggio[2] = -5;
    r.push_back({"518/sfx/012.wav", {zap, Hiss(0.05f, 0.12f, 16000, 16000, 0.2f, 13)}, 0.75f});
  }
  {
    Voice sad = Sq(0, 0.7f, 440, 98, 0.5f, 0.45f);
    sad.sustain = 0.7f;
    sad.decay = 0.3f;
    sad.vibratoHz = 7;
    sad.vibratoSemitones = 0.5f;
    sad.release = 0.2f;
    sad.lowpassHz = 3000;
    // Copied only after sad is fully set, so both voices share envelope, vibrato and filter. It
    // ends at 49 Hz, an octave below sad's 98 Hz.
    Voice under = With(sad, Wave::kSaw);
    under.hz = 220 * 0.75f;
    under.endHz = 49;
    under.volume = 0.3f;
    r.push_back({"518/sfx/013.wav", {sad, under, Hiss(0, 0.08f, 4000, 800, 0.25f, 14)}, 0.85f});
  }
  {
    std::vector<Voice> fanfare;
    const int steps[] = {3, 7, 10, 15};  // C5 E5 G5 C6
    for (int i = 0; i < 4; ++i) {
      Voice v = Sq(i * 0.075f, i == 3 ? 0.28f : 0.06f, Note(steps[i]), 0, 0.25f, 0.4f);
      v.sustain = 0.7f;
      v.release = i == 3 ? 0.15f : 0.02f;
      if (i == 3) {
        v.vibratoHz = 6;
        v.vibratoSemitones = 0.2f;
      }
      fanfare.push_back(v);
    }
    // Enters at 3 × 0.075 = 0.225 s, together with the last fanfare note; −21 semitones is C3.
    Voice bass = With(Sq(0.225f, 0.3f, Note(-21), 0, 0.5f, 0.5f), Wave::kTriangle);
    bass.release = 0.15f;
    fanfare.push_back(bass);
    r.push_back({"common/095.wav", fanfare, 0.85f});
  }
  {
    // The sting: a noise burst that tears into a falling minor chord, with a stutter.
    std::vector<Voice> sting;
    sting.push_back(Hiss(0, 0.25f, 12000, 400, 0.5f, 96));
    const int chord[] = {-12, -9, -5, 0};  // A3 C4 E4 A4
    for (int i = 0; i < 4; ++i) {
      // Chord notes enter 30 ms apart and each falls five semitones over its full one-second gate.
      Voice v = With(Sq(0.08f + i * 0.03f, 1.0f, Note(chord[i]), Note(chord[i] - 5), 0.5f, 0.22f), Wave::kSaw);
      v.slide = 1.0f;
      v.decay = 0.8f;
      v.sustain = 0.4f;
      v.release = 0.4f;
      v.lowpassHz = 2500;
      v.vibratoHz = 5;
      v.vibratoSemitones = 0.15f;
      sting.push_back(v);
    }
    // The stutter: three 40 ms pulses at 110 Hz, starting 90 ms apart while the chord is still
    // sounding.
    for (int k = 0; k < 3; ++k) sting.push_back(Sq(0.9f + k * 0.09f, 0.04f, Note(-24), 0, 0.5f, 0.3f));
    Voice boom = With(Sq(0.08f, 0.4f, 90, 35, 0.5f, 0.6f), Wave::kSine);
    boom.release = 0.2f;
    sting.push_back(boom);
    r.push_back({"common/096.wav", sting, 0.85f});
  }
  r.push_back({"common/098.wav", {Sq(0, 0.03f, 1050, 1000, 0.25f, 0.4f)}, 0.6f});
  {
    Voice a = Sq(0, 0.05f, Note(7), 0, 0.25f, 0.4f);
    Voice b = Sq(0.06f, 0.12f, Note(14), 0, 0.25f, 0.4f);
    b.release = 0.08f;
    r.push_back({"common/099.wav", {a, b}, 0.7f});
  }
  return r;
}

}  // namespace

std::vector<SoundEffect> MakeSoundEffects() {
  std::vector<SoundEffect> out;
  for (const Recipe& r : Recipes()) {
    std::vector<float> s;
    for (const Voice& v : r.voices) RenderVoice(v, s);
    // Integer division gives 220 samples. The 4 ms fade-out below covers 176, so it falls inside
    // this padding and does not cut into a release.
    s.resize(s.size() + kSampleRate / 200, 0.0f);  // 5 ms of silence after the release
    FinishSound(s, r.peak, 0.001f, 0.004f);
    out.push_back({r.path, std::move(s)});
  }
  return out;
}

// Stops at the first failure, leaving files already written in place. The target folders must
// exist, since opening a file for writing does not create them.
bool WriteSoundEffects(const std::string& dir) {
  for (const SoundEffect& e : MakeSoundEffects()) {
    const std::string path = (std::filesystem::path(dir) / e.path).string();
    if (!WriteWav(path, e.samples, kSampleRate)) {
      std::fprintf(stderr, "skarnel-datagen: cannot write %s\n", path.c_str());
      return false;
    }
  }
  return true;
}

}  // namespace datagen
