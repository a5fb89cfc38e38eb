// c_Sound and the vo_audio_ module functions: path mapping to the data directory and
// forwarding to the one audio device. Without a device every call does nothing.
#include "audio/sound.h"

#include "host/resource_path.h"  // vo_data_FixDataPath

// Forwards the framework's flat audio calls to the single device held in this global, turning file
// paths into data paths on the way. Loading wraps the device's sample in a c_Sound, and playing
// unwraps it again, so the device itself deals only in samples and channel numbers. Apart from the
// device pointer no state is kept here, so a device must be set before a load can succeed.
gc_root<gxtkAudio> vo_audio_device;

// Returns the object itself so that allocation and set-up chain in one expression, as
// vo_audio_LoadSound does.
c_Sound* c_Sound::m_new(gxtkSample* sample) {
    m_sample = sample;
    return this;
}

c_Sound* c_Sound::m_new2() { return this; }

// Reports the sample to the collector; without this a sample held only by its sound could be
// collected while still in use.
void c_Sound::mark() {
    Object::mark();
    gc_mark_fields(m_sample);
}

void vo_audio_SetAudioDevice(gxtkAudio* device) { vo_audio_device = device; }

c_Sound* vo_audio_LoadSound(const String& path) {
    if (!vo_audio_device) return nullptr;
    gxtkSample* sample = vo_audio_device->LoadSample(vo_data_FixDataPath(path));
    return sample ? (new c_Sound)->m_new(sample) : nullptr;
}

void vo_audio_PlaySound(c_Sound* sound, int channel, int flags) {
    // The last test covers sounds made with m_new2, which have no sample.
    if (!vo_audio_device || !sound || !sound->m_sample) return;
    vo_audio_device->PlaySample(sound->m_sample, channel, flags);
}

void vo_audio_StopChannel(int channel) {
    if (vo_audio_device) vo_audio_device->StopChannel(channel);
}
void vo_audio_PauseChannel(int channel) {
    if (vo_audio_device) vo_audio_device->PauseChannel(channel);
}
void vo_audio_ResumeChannel(int channel) {
    if (vo_audio_device) vo_audio_device->ResumeChannel(channel);
}
int vo_audio_ChannelState(int channel) { return vo_audio_device ? vo_audio_device->ChannelState(channel) : 0; }
void vo_audio_SetChannelVolume(int channel, float volume) {
    if (vo_audio_device) vo_audio_device->SetVolume(channel, volume);
}
void vo_audio_SetChannelPan(int channel, float pan) {
    if (vo_audio_device) vo_audio_device->SetPan(channel, pan);
}
void vo_audio_SetChannelRate(int channel, float rate) {
    if (vo_audio_device) vo_audio_device->SetRate(channel, rate);
}

int vo_audio_PlayMusic(const String& path, int flags) {
    return vo_audio_device ? vo_audio_device->PlayMusic(vo_data_FixDataPath(path), flags) : -1;
}
void vo_audio_PrepareMusic(const String& path) {
    if (vo_audio_device) vo_audio_device->PrepareMusic(vo_data_FixDataPath(path));
}
// Without a device this is false, the same answer as finished work, so a loop that steps until
// false still ends.
bool vo_audio_PrepareMusicStep() { return vo_audio_device && vo_audio_device->PrepareMusicStep(); }
void vo_audio_StopMusic() {
    if (vo_audio_device) vo_audio_device->StopMusic();
}
void vo_audio_PauseMusic() {
    if (vo_audio_device) vo_audio_device->PauseMusic();
}
void vo_audio_ResumeMusic() {
    if (vo_audio_device) vo_audio_device->ResumeMusic();
}
int vo_audio_MusicState() { return vo_audio_device ? vo_audio_device->MusicState() : 0; }
void vo_audio_SetMusicVolume(float volume) {
    if (vo_audio_device) vo_audio_device->SetMusicVolume(volume);
}
