// Sound effects and music tunes of the framework: 100 numbered effect slots loaded from
// numbered WAV files and played in turn over the 32 sound channels, and one named Ogg
// tune at a time on the music channel. Volumes come from the settings table.
#pragma once

#include "runtime/string.h"

inline constexpr int kSfxChannels = 32;      // effects cycle through channels 0..31
inline constexpr int kSfxFixedRateSlot = 90;  // slots above play at rate 1 (no random pitch)
inline constexpr float kSfxRandomRate = -1;   // the rate argument that asks for a random pitch
inline constexpr float kSfxDefaultVolume = 0.99f;
inline constexpr float kSfxRateMin = 0.4f;
inline constexpr float kSfxRateMax = 3.0f;
inline constexpr float kSfxVolumeMax = 0.99f;
inline constexpr int kVolumeSettingMax = 10;  // settings 0 and 1 run 0..10
inline constexpr float kVolumeStep = 0.0999f;  // gain per setting step

// Music states in vo_kelp_KELP_MusicPlaying.
inline constexpr int kMusicNone = 0;
inline constexpr int kMusicOn = 1;
inline constexpr int kMusicPaused = 2;

// ---- the pure part ------------------------------------------------------------------
namespace kelp {

// The data-relative file of effect `number` for game `gameNum`:
//   0..9 -> G/sfx/00n.wav   10..69 -> G/sfx/0n.wav   70..99 -> common/0n.wav
// and the empty text (no file) for any other number.
String SfxFileName(int gameNum, int number);
String TuneFileName(int gameNum, const String& name);  // G/sfx/<name>.ogg
int NextSfxChannel(int last);                          // the channel after `last`, 0..31
// The pitch an effect plays at: rate -1 draws one random number (always, even for the
// fixed-rate slots) for 0.7..1.3, slots above 90 play at 1; then held to 0.4..3.
float SfxRate(int slot, float rate);
int ClampVolumeSetting(int setting);  // 0..10
float MusicGain(int setting);         // 0.0999 per step of an already clamped setting

}  // namespace kelp

// ---- the framework interface ----------------------------------------------------------
// Empties the slot, then loads effect `number` (or effect `slot` for -1) into it; a
// missing file, a number without a file, or no audio device leaves it empty.
void vo_kelp_LoadSFX(int slot, int number);
// Plays the slot's effect on the next channel at the effect volume setting.
void vo_kelp_PlaySFX(int slot, float rate = kSfxRandomRate, float volume = kSfxDefaultVolume, float pan = 0);
// Starts a tune ("-1" replays the last one); flags non-zero loops.
void vo_kelp_PlayTune(const String& name, int flags);
// Decodes a tune ahead of time, one slice per vo_kelp_PrepareTuneStep, so that a later
// vo_kelp_PlayTune of the same name starts it without decoding (the loading screen
// prepares the game's tune this way). The step is true while work remains.
void vo_kelp_PrepareTune(const String& name);
bool vo_kelp_PrepareTuneStep();
void vo_kelp_StopTune();
void vo_kelp_PauseTune();   // only while playing
void vo_kelp_ResumeTune();  // only while paused
// Clamps the music setting in place and gives the music channel its volume.
void vo_kelp_ApplyMusicVolume();
