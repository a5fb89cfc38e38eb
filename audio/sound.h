// The sound API the framework calls: the audio device global, sounds loaded from the
// data directory, playing them on channels 0-31, channel settings and music on
// channel 32. Channel numbers outside 0-32 are ignored.
#pragma once

#include "audio/audio.h"
#include "runtime/gc.h"
#include "runtime/object.h"
#include "runtime/string.h"

class c_Sound : public Object {
 public:
    gc_ref<gxtkSample> m_sample;

    c_Sound* m_new(gxtkSample* sample);
    c_Sound* m_new2();  // no sample
    void mark() override;
};

extern gc_root<gxtkAudio> vo_audio_device;

void vo_audio_SetAudioDevice(gxtkAudio* device);
c_Sound* vo_audio_LoadSound(const String& path);  // null when the file cannot be loaded
void vo_audio_PlaySound(c_Sound* sound, int channel, int flags);  // non-zero flags loop
void vo_audio_StopChannel(int channel);
void vo_audio_PauseChannel(int channel);
void vo_audio_ResumeChannel(int channel);
int vo_audio_ChannelState(int channel);
void vo_audio_SetChannelVolume(int channel, float volume);
void vo_audio_SetChannelPan(int channel, float pan);  // radians
void vo_audio_SetChannelRate(int channel, float rate);
int vo_audio_PlayMusic(const String& path, int flags);  // 0, or -1 when it cannot load
// Decodes a music file ahead of time, a slice per step, for a later vo_audio_PlayMusic
// of the same path (gxtkAudio::PrepareMusic); the step is true while work remains.
void vo_audio_PrepareMusic(const String& path);
bool vo_audio_PrepareMusicStep();
void vo_audio_StopMusic();
void vo_audio_PauseMusic();
void vo_audio_ResumeMusic();
int vo_audio_MusicState();
void vo_audio_SetMusicVolume(float volume);
