// Sound effects and tunes over the audio module: the effect file-name rule as a table,
// round-robin channel choice, the random pitch, volume clamping and the music state.
// Decoding and OpenAL are the audio layer's; this file only decides what to play where.
#include "framework/sound.h"

#include <cstdio>

#include "audio/sound.h"  // vo_audio_LoadSound, vo_audio_PlaySound, vo_audio_*Channel*, vo_audio_*Music*
#include "framework/globals.h"
#include "runtime/random.h"

namespace {

// Effect numbers first..last: in the game's folder (G + prefix + n) or the shared one
// (prefix + n), the prefix carrying the zeros that pad n to three digits.
struct SfxFileRule {
    int first;
    int last;
    bool common;
    const char* prefix;
};

constexpr SfxFileRule kSfxFileRules[] = {
    {0, 9, false, "/sfx/00"},
    {10, 69, false, "/sfx/0"},
    {70, 99, true, "common/0"},
};

float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

bool ValidSlot(int slot) { return slot >= 0 && slot < kSfxSlots; }

}  // namespace

namespace kelp {

String SfxFileName(int gameNum, int number) {
    for (const SfxFileRule& rule : kSfxFileRules) {
        if (number < rule.first || number > rule.last) continue;
        char name[64];
        if (rule.common) {
            std::snprintf(name, sizeof name, "%s%d.wav", rule.prefix, number);
        } else {
            std::snprintf(name, sizeof name, "%d%s%d.wav", gameNum, rule.prefix, number);
        }
        return String(name);
    }
    return String();
}

String TuneFileName(int gameNum, const String& name) {
    return String(gameNum) + String("/sfx/") + name + String(".ogg");
}

int NextSfxChannel(int last) {
    const int next = (last + 1) % kSfxChannels;
    return next < 0 ? next + kSfxChannels : next;
}

float SfxRate(int slot, float rate) {
    if (rate == kSfxRandomRate) {
        const float r = vo_random_Rnd();  // drawn for every slot, so the sequence is the same
        rate = slot > kSfxFixedRateSlot ? 1.0f : 0.7f + 0.6f * r;
    }
    return Clamp(rate, kSfxRateMin, kSfxRateMax);
}

int ClampVolumeSetting(int setting) {
    return setting < 0 ? 0 : (setting > kVolumeSettingMax ? kVolumeSettingMax : setting);
}

float MusicGain(int setting) { return static_cast<float>(setting) * kVolumeStep; }

}  // namespace kelp

void vo_kelp_LoadSFX(int slot, int number) {
    if (!ValidSlot(slot)) return;
    vo_kelp_KELP_SFX[slot] = nullptr;
    const String file = kelp::SfxFileName(vo_kelp_KELP_GameNum, number == -1 ? slot : number);
    if (file.IsEmpty() || !vo_audio_device) return;
    vo_kelp_KELP_SFX[slot] = vo_audio_LoadSound(file);
}

void vo_kelp_PlaySFX(int slot, float rate, float volume, float pan) {
    rate = kelp::SfxRate(slot, rate);
    volume = Clamp(volume, 0, kSfxVolumeMax);
    pan = Clamp(pan, -1, 1);
    int& sfxSetting = vo_kelp_KELP_Set[kSetSfxVolume];
    sfxSetting = kelp::ClampVolumeSetting(sfxSetting);
    if (!ValidSlot(slot) || !vo_kelp_KELP_SFX[slot] || !vo_audio_device) return;

    const int channel = kelp::NextSfxChannel(vo_kelp_KELP_LChan);
    vo_kelp_KELP_LChan = channel;
    vo_audio_StopChannel(channel);
    vo_audio_PlaySound(vo_kelp_KELP_SFX[slot], channel, 0);
    vo_audio_SetChannelRate(channel, rate);
    vo_audio_SetChannelVolume(channel, volume * static_cast<float>(sfxSetting) * 0.1f);
    vo_audio_SetChannelPan(channel, pan);  // radians: +-1 is about 57 degrees to a side
}

void vo_kelp_PlayTune(const String& name, int flags) {
    static const String kLastTune("-1");
    const String tune = name == kLastTune && !vo_kelp_KELP_LastTune.IsEmpty() ? vo_kelp_KELP_LastTune : name;
    if (tune.IsEmpty()) return;
    vo_kelp_KELP_LastTune = tune;
    if (vo_audio_device) {
        if (vo_kelp_KELP_MusicPlaying != kMusicNone) vo_audio_StopMusic();
        vo_audio_PlayMusic(kelp::TuneFileName(vo_kelp_KELP_GameNum, tune), flags);
    }
    // Playing, as far as the framework is concerned, even when the file failed to load.
    vo_kelp_KELP_MusicPlaying = kMusicOn;
    vo_kelp_ApplyMusicVolume();
}

void vo_kelp_PrepareTune(const String& name) {
    if (vo_audio_device && !name.IsEmpty()) vo_audio_PrepareMusic(kelp::TuneFileName(vo_kelp_KELP_GameNum, name));
}

bool vo_kelp_PrepareTuneStep() { return vo_audio_PrepareMusicStep(); }

void vo_kelp_StopTune() {
    if (vo_audio_device) vo_audio_StopMusic();
    vo_kelp_KELP_MusicPlaying = kMusicNone;
}

void vo_kelp_PauseTune() {
    if (vo_kelp_KELP_MusicPlaying != kMusicOn) return;
    vo_kelp_KELP_MusicPlaying = kMusicPaused;
    if (vo_audio_device) vo_audio_PauseMusic();
}

void vo_kelp_ResumeTune() {
    if (vo_kelp_KELP_MusicPlaying != kMusicPaused) return;
    vo_kelp_KELP_MusicPlaying = kMusicOn;
    if (vo_audio_device) vo_audio_ResumeMusic();
}

void vo_kelp_ApplyMusicVolume() {
    int& setting = vo_kelp_KELP_Set[kSetMusicVolume];
    setting = kelp::ClampVolumeSetting(setting);
    if (vo_audio_device) vo_audio_SetMusicVolume(kelp::MusicGain(setting));
}
