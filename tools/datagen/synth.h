// A small chip-sound synthesizer: band-limited square and saw, triangle, sine and
// sample-and-hold noise voices with an attack/decay/sustain/release envelope, an
// exponential pitch slide, vibrato, arpeggio and a one-pole low-pass. Voices are mixed
// into float buffers at 44.1 kHz; finishing a sound removes DC, sets the peak level
// and ramps both ends so that it never clicks or clips.
#pragma once

#include <cstdint>
#include <vector>

namespace datagen {

inline constexpr int kSampleRate = 44100;

enum class Wave { kSquare, kSaw, kTriangle, kSine, kNoise };

struct Voice {
  Wave wave = Wave::kSquare;
  float start = 0;        // seconds from the start of the sound
  float length = 0.1f;    // gate time in seconds; the release follows it
  float hz = 440;         // starting pitch (for noise: the rate of new random values)
  float endHz = 0;        // pitch reached after `slide` seconds; 0 keeps hz
  float slide = 0;        // slide time in seconds; 0 means the whole gate time
  float duty = 0.5f;      // square duty cycle
  float attack = 0.002f, decay = 0.05f, sustain = 0.7f, release = 0.03f;
  float volume = 0.5f;
  float vibratoHz = 0, vibratoSemitones = 0;
  float arpeggio[3] = {0, 0, 0};  // semitone offsets cycled at arpHz when arpHz > 0
  float arpHz = 0;
  float lowpassHz = 0;   // 0: no filter
  float pan = 0;         // -1 left .. 1 right (stereo mixes only)
  uint32_t seed = 1;     // noise sequence
};

// Seconds from the voice's start until it is silent.
float VoiceDuration(const Voice& v);

// Adds the voice into a mono buffer (grown as needed).
void RenderVoice(const Voice& v, std::vector<float>& out);
// Adds the voice into a stereo pair of buffers of fixed length `frames`, wrapping what
// lies beyond the end back to the start (for loops). Constant-power pan.
void RenderVoiceLooped(const Voice& v, std::vector<float>& left, std::vector<float>& right);

// Removes DC, scales the peak to `peak` (0..1 of full scale) and applies fade-in and
// fade-out ramps of the given lengths in seconds.
void FinishSound(std::vector<float>& s, float peak, float fadeIn, float fadeOut);

// Removes DC from a looping buffer without a start-up transient (the filter is run
// once around the loop to settle before the pass that writes).
void RemoveDcLooped(std::vector<float>& s);

}  // namespace datagen
