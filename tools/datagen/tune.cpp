// Tune sequencer. The song is data: a chord per bar, a section plan, drum patterns and
// the lead melody written as one token per sixteenth note:
//   a4 c#5 ...  a note (name, optional sharp, octave)
//   -           hold the previous note
//   .           rest
// Bass and arpeggio are derived from the chords.
//
//   bars   0-3   intro: arpeggio, bass, hats, a crash on the downbeat
//        4-11    full band, melody A then B
//       12-15    breakdown over Dm Am F E, a rising line at the end
//       16-23    full band again, melody A doubled an octave down, then B
#include "tools/datagen/tune.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string_view>

#include "tools/datagen/ogg_writer.h"
#include "tools/datagen/synth.h"

namespace datagen {

namespace {

// Renders the song from chord, melody and drum tables into a stereo loop and saves it as Ogg
// Vorbis. RenderTune walks the bars and calls Song's part methods, which turn table entries into
// voices and add them to one shared pair of ring buffers; DC removal and level scaling follow once
// the last voice is in. Times are a step index times kStep, 4410 / 44100 = 0.1 s, so a bar lasts
// 1.6 s.
constexpr float kStep = static_cast<float>(kStepFrames) / kSampleRate;

struct Chord {
  int root;  // MIDI note of the root in the bass octave
  bool minor;
};

constexpr Chord kAm{45, true}, kF{41, false}, kC{48, false}, kG{43, false}, kDm{50, true}, kE{40, false};
constexpr Chord kChords[kTuneBars] = {kAm, kF, kC, kG, kAm, kF, kC, kG, kAm, kF, kC, kG,
                                      kDm, kAm, kF, kE, kAm, kF, kC, kG, kAm, kF, kC, kG};

// Each string is one bar and needs 16 tokens: Line counts a step per token, so a missing one would
// shift the rest of the bar early.
constexpr const char* kMelodyA[4] = {
    "a4 - - c5 - - e5 - d5 - c5 - e5 - - -",
    "f5 - - e5 - - c5 - a4 - - - c5 - d5 -",
    "e5 - - g5 - - e5 - d5 - c5 - d5 - e5 -",
    "d5 - - b4 - - g4 - b4 - d5 - g5 - - -",
};
constexpr const char* kMelodyB[4] = {
    "a5 - - g5 - - e5 - . e5 g5 - a5 - - -",
    "c6 - - a5 - - f5 - . f5 a5 - c6 - a5 -",
    "g5 - - e5 - - c5 - . c5 e5 - g5 - e5 -",
    "d5 - - g5 - - b5 - d6 - b5 - g5 - d5 -",
};
constexpr const char* kRise[2] = {
    ". . . . a4 - c5 - f5 - a5 - c6 - - -",
    "b5 - g#5 - e5 - b4 - g#4 - e4 - g#4 - b4 -",
};

// Drum patterns, one character per sixteenth: k kick, s snare, h closed hat, o open hat.
constexpr std::string_view kBeatIntro = "h.h.h.h.h.h.h.ho";
// Each pattern needs kStepsPerBar characters, since Drums indexes it without a length check. A
// step holds one hit, so a kick or snare takes the place of a hat.
constexpr std::string_view kBeatFull = "k.h.s.h.k.hks.ho";
constexpr std::string_view kBeatFill = "k.h.s.h.k.s.ssss";
constexpr std::string_view kBeatBreak = "k.......k.......";

float Hz(int midi) { return 440.0f * std::pow(2.0f, (midi - 69) / 12.0f); }

// Expects a lowercase letter a to g, an optional sharp and a one-digit octave, with no checking.
// Octaves begin at c, hence a = 9: "a4" gives 12 × 5 + 9 = 69, and "c#5" gives 12 × 6 + 1 = 73.
int ParseNote(std::string_view t) {
  static constexpr int kOffset[7] = {9, 11, 0, 2, 4, 5, 7};  // a b c d e f g
  int semis = kOffset[t[0] - 'a'];
  size_t i = 1;
  if (t[i] == '#') {
    ++semis;
    ++i;
  }
  return 12 * (t[i] - '0' + 1) + semis;
}

// Collects the mix. The buffers keep the length set at construction, and voices running past the
// end wrap to the start, so parts can be added in any order.
class Song {
 public:
  explicit Song(size_t frames) { buf_.left.assign(frames, 0.0f), buf_.right.assign(frames, 0.0f); }

  void Add(const Voice& v) { RenderVoiceLooped(v, buf_.left, buf_.right); }

  // A melody line for one bar; `transpose` in semitones, `lead` picks the voice.
  void Line(int bar, const char* tokens, int transpose, bool lead) {
    std::istringstream in(tokens);
    std::string tok;
    int step = 0, noteStart = -1, note = 0;
    // Emits the pending note, if there is one, as a voice ending at the given step. A note's
    // length is known only when the next note, a rest or the bar's end arrives.
    auto flush = [&](int end) {
      if (noteStart < 0) return;
      Voice v;
      v.start = (bar * kStepsPerBar + noteStart) * kStep;
      // The 20 ms gap separates repeated notes: a one-step note has a gate of 0.08 s, and its
      // release then runs on into the next step.
      v.length = (end - noteStart) * kStep - 0.02f;
      v.hz = Hz(note + transpose);
      if (lead) {
        v.wave = Wave::kSquare;
        v.duty = 0.25f;
        v.volume = 0.2f;
        v.attack = 0.005f, v.decay = 0.12f, v.sustain = 0.65f, v.release = 0.06f;
        v.vibratoHz = 5.5f, v.vibratoSemitones = 0.12f;
        v.lowpassHz = 6500;
        v.pan = 0.2f;
      } else {
        v.wave = Wave::kSaw;
        v.volume = 0.11f;
        v.attack = 0.01f, v.decay = 0.2f, v.sustain = 0.6f, v.release = 0.08f;
        v.lowpassHz = 2200;
        v.pan = -0.3f;
      }
      Add(v);
      // Marks the note as played, so a rest followed by a new note does not emit it twice.
      noteStart = -1;
    };
    while (in >> tok) {
      // A hold only advances the step count, which lengthens the pending note or, after a rest,
      // the silence.
      if (tok == "-") {
      } else if (tok == ".") {
        flush(step);
      } else {
        // Must come before note is overwritten, because flush reads the old pitch.
        flush(step);
        noteStart = step;
        note = ParseNote(tok);
      }
      ++step;
    }
    // Ends the last note at the bar line; a hold at the start of the next bar cannot extend it.
    flush(step);
  }

  void Arpeggio(int bar, const Chord& c) {
    const int third = c.minor ? 3 : 4;
    // Root, third, fifth and octave, two octaves above the bass. For Am, with root 45, these are
    // 69, 72, 76 and 81.
    const int tones[4] = {c.root + 24, c.root + 24 + third, c.root + 31, c.root + 36};
    static constexpr int kOrder[16] = {0, 1, 2, 3, 2, 1, 0, 1, 2, 3, 2, 3, 1, 2, 0, 2};
    for (int s = 0; s < kStepsPerBar; ++s) {
      Voice v;
      v.wave = Wave::kSquare;
      v.duty = 0.125f;
      v.start = (bar * kStepsPerBar + s) * kStep;
      v.length = 0.07f;
      v.hz = Hz(tones[kOrder[s]]);
      v.volume = 0.075f;
      v.decay = 0.06f, v.sustain = 0.35f, v.release = 0.03f;
      v.pan = -0.35f;
      Add(v);
    }
  }

  void Bass(int bar, const Chord& c, bool sparse) {
    // Semitones above the root for eight eighth notes. Sparse bars skip the odd entries and play
    // 0, 12, 0, 0, without the closing fifth.
    static constexpr int kOct[8] = {0, 0, 12, 0, 0, 12, 0, 7};
    for (int e = 0; e < 8; ++e) {
      if (sparse && e % 2) continue;
      Voice v;
      v.wave = Wave::kSquare;
      v.duty = 0.5f;
      v.start = (bar * kStepsPerBar + 2 * e) * kStep;
      // Sparse notes are 0.4 s apart and full ones 0.2 s, so both gates leave a gap before the
      // next note.
      v.length = sparse ? 0.3f : 0.16f;
      v.hz = Hz(c.root + kOct[e]);
      v.volume = 0.26f;
      v.decay = 0.1f, v.sustain = 0.6f, v.release = 0.04f;
      v.lowpassHz = 900;
      Add(v);
    }
  }

  void Drums(int bar, std::string_view pattern) {
    for (int s = 0; s < kStepsPerBar; ++s) {
      const float t = (bar * kStepsPerBar + s) * kStep;
      // Differs for each step of the song, so neighbouring hits do not repeat the same noise, yet
      // each render gives the same result.
      const uint32_t seed = 1000u + bar * 16u + s;
      switch (pattern[s]) {
        case 'k': {
          Voice v;
          v.wave = Wave::kSine;
          // The drop from 160 to 42 Hz takes 70 ms of the 110 ms gate, then the low pitch holds.
          v.start = t, v.length = 0.11f, v.hz = 160, v.endHz = 42, v.slide = 0.07f;
          v.volume = 0.75f, v.decay = 0.11f, v.sustain = 0.2f, v.release = 0.05f;
          Add(v);
          break;
        }
        case 's': {
          Voice n;
          n.wave = Wave::kNoise;
          n.start = t, n.length = 0.09f, n.hz = 7000, n.volume = 0.28f, n.seed = seed;
          n.decay = 0.09f, n.sustain = 0.1f, n.release = 0.06f, n.lowpassHz = 6000, n.pan = 0.1f;
          Add(n);
          // A short falling tone under the noise gives the snare its pitch.
          Voice body;
          body.wave = Wave::kTriangle;
          body.start = t, body.length = 0.06f, body.hz = 200, body.endHz = 150;
          body.volume = 0.3f, body.decay = 0.06f, body.sustain = 0.1f, body.release = 0.03f;
          Add(body);
          break;
        }
        case 'h':
        case 'o': {
          Voice h;
          h.wave = Wave::kNoise;
          h.start = t, h.length = pattern[s] == 'o' ? 0.07f : 0.015f, h.hz = 15000;
          // Decay copies the length set just above: 70 ms for an open hat, 15 ms for a closed one.
          h.volume = 0.1f, h.seed = seed, h.decay = h.length, h.sustain = 0.2f, h.release = 0.03f, h.pan = 0.35f;
          Add(h);
          break;
        }
        default: break;
      }
    }
  }

  void Crash(int bar) {
    Voice c;
    c.wave = Wave::kNoise;
    c.start = bar * kStepsPerBar * kStep, c.length = 0.3f, c.hz = 11000, c.endHz = 6000;
    c.volume = 0.14f, c.seed = 77, c.decay = 0.3f, c.sustain = 0.3f, c.release = 0.6f, c.pan = -0.1f;
    Add(c);
  }

  StereoBuffer& buffer() { return buf_; }

 private:
  StereoBuffer buf_;
};

}  // namespace

StereoBuffer RenderTune() {
  // 24 × 16 × 4410 = 1,693,440 frames, exactly 38.4 s.
  Song song(static_cast<size_t>(kTuneBars) * kStepsPerBar * kStepFrames);
  for (int bar = 0; bar < kTuneBars; ++bar) {
    const Chord& c = kChords[bar];
    const bool intro = bar < 4, breakdown = bar >= 12 && bar < 16;
    song.Arpeggio(bar, c);
    song.Bass(bar, c, intro || breakdown);
    if (intro) song.Drums(bar, bar == 3 ? kBeatFill : kBeatIntro);
    else if (breakdown) song.Drums(bar, bar == 15 ? kBeatFill : kBeatBreak);
    else song.Drums(bar, bar % 4 == 3 ? kBeatFill : kBeatFull);
    if (bar == 0 || bar == 4 || bar == 16) song.Crash(bar);
    if (bar >= 4 && bar < 8) song.Line(bar, kMelodyA[bar - 4], 0, true);
    if (bar >= 8 && bar < 12) song.Line(bar, kMelodyB[bar - 8], 0, true);
    if (bar == 14 || bar == 15) song.Line(bar, kRise[bar - 14], 0, true);
    if (bar >= 16 && bar < 20) {
      song.Line(bar, kMelodyA[bar - 16], 0, true);
      // The same melody an octave lower on the quieter saw voice, panned to the other side from
      // the lead.
      song.Line(bar, kMelodyA[bar - 16], -12, false);
    }
    if (bar >= 20) song.Line(bar, kMelodyB[bar - 20], 0, true);
  }
  StereoBuffer& b = song.buffer();
  // The looped filter is used instead of FinishSound, whose fades would leave a dip at the loop
  // point. It runs before the peak search because it changes the levels.
  RemoveDcLooped(b.left);
  RemoveDcLooped(b.right);
  float peak = 0;
  for (size_t i = 0; i < b.left.size(); ++i) peak = std::max({peak, std::fabs(b.left[i]), std::fabs(b.right[i])});
  // One gain taken from the louder channel's peak keeps the stereo balance; a silent mix keeps a
  // gain of 1.
  const float k = peak > 0 ? 0.7f / peak : 1.0f;  // headroom for the codec's overshoot
  for (size_t i = 0; i < b.left.size(); ++i) b.left[i] *= k, b.right[i] *= k;
  return b;
}

bool WriteTune(const std::string& dir) {
  const StereoBuffer b = RenderTune();
  const std::string path = (std::filesystem::path(dir) / "518/sfx/Glitch.ogg").string();
  if (!WriteOggVorbis(path, b.left, b.right, kSampleRate, "Glitch")) {
    std::fprintf(stderr, "skarnel-datagen: cannot write %s\n", path.c_str());
    return false;
  }
  return true;
}

}  // namespace datagen
