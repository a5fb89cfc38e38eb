// The audio device: opening OpenAL, and the per-channel operations (play, stop, pause,
// resume, state, volume, pan, rate), suspend/resume and music on channel 32.
// A device that could not open or make its context current stays silent: every
// operation returns at once (play and music report -1), so the game runs on without
// sound after a single line saying so.
#include "audio/audio.h"

#include <cmath>
#include <cstdlib>

#include "audio/backend_logs.h"
#include "runtime/error.h"

gxtkAudio* gxtkAudio::audio = nullptr;

namespace {

// Tried in order when the default output device cannot be opened.
constexpr const char* kFallbackDevices[] = {"Generic Hardware", "Generic Software"};

ALint SourceState(ALuint source) {
    ALint state = AL_STOPPED;
    if (source) alGetSourcei(source, AL_SOURCE_STATE, &state);
    return state;
}

}  // namespace

gxtkAudio::gxtkAudio() {
    audio = this;
    vo_audio__QuietBackendLogs();  // the line below says all a player needs to know
    m_alcDevice = alcOpenDevice(nullptr);
    for (const char* name : kFallbackDevices) {
        if (m_alcDevice) break;
        m_alcDevice = alcOpenDevice(name);
    }
    if (!m_alcDevice) {
        voPrint("no audio device: running without sound");
        return;
    }
    ALCcontext* context = alcCreateContext(m_alcDevice, nullptr);
    if (!context) {
        voPrint("OpenAl error: alcCreateContext failed");
        return;
    }
    if (!alcMakeContextCurrent(context)) {
        voPrint("OpenAl error: alcMakeContextCurrent failed");
        alcDestroyContext(context);
        return;
    }
    m_alcContext = context;
    alDistanceModel(AL_NONE);
    m_channels[kMusicChannel].AL_Source();
}

gxtkAudio::~gxtkAudio() { std::free(m_pcm); }

void gxtkAudio::mark() {
    Object::mark();
    gc_mark_q(m_prepared);
    gc_mark_q(m_chunking);
    // A sample stays alive while it can still be heard; once its channel has finished,
    // the reference is dropped so the sample (and its buffer) can go.
    for (int i = 0; i < kChannels; ++i) {
        gxtkChannel& c = m_channels[i];
        if (c.m_state != kChannelStopped && !SourceStopped(i))
            gc_mark_q(c.m_sample);
        else
            c.m_sample = nullptr;
    }
}

bool gxtkAudio::SourceStopped(int channel) {
    if (!m_alcContext || !ValidChannel(channel)) return true;
    const ALint state = SourceState(m_channels[channel].m_source);
    return state == AL_STOPPED || state == AL_INITIAL;
}

void gxtkAudio::Suspend() {
    if (!m_alcContext) return;
    for (gxtkChannel& c : m_channels)
        if (c.m_state == kChannelPlaying && SourceState(c.m_source) == AL_PLAYING) alSourcePause(c.m_source);
}

void gxtkAudio::Resume() {
    if (!m_alcContext) return;
    for (gxtkChannel& c : m_channels)
        if (c.m_state == kChannelPlaying && SourceState(c.m_source) == AL_PAUSED) alSourcePlay(c.m_source);
}

int gxtkAudio::PlaySample(gxtkSample* sample, int channel, int flags) {
    FlushDiscarded();
    if (!m_alcContext || !sample || !ValidChannel(channel)) return -1;
    gxtkChannel& c = m_channels[channel];
    const ALuint source = c.AL_Source();
    if (!source) return -1;
    alSourceStop(source);
    sample->AttachTo(source);
    // On a queue of chunks, looping returns from the last chunk to the first with no gap.
    alSourcei(source, AL_LOOPING, flags ? AL_TRUE : AL_FALSE);
    alSourcePlay(source);
    c.m_sample = sample;
    c.m_flags = flags;
    c.m_state = kChannelPlaying;
    return 0;
}

void gxtkAudio::StopChannel(int channel) {
    if (!m_alcContext || !ValidChannel(channel)) return;
    gxtkChannel& c = m_channels[channel];
    if (c.m_state == kChannelStopped) return;
    alSourceStop(c.m_source);
    c.m_state = kChannelStopped;
}

void gxtkAudio::PauseChannel(int channel) {
    if (!m_alcContext || !ValidChannel(channel)) return;
    gxtkChannel& c = m_channels[channel];
    if (c.m_state != kChannelPlaying) return;
    if (SourceStopped(channel)) {
        c.m_state = kChannelStopped;
        return;
    }
    alSourcePause(c.m_source);
    c.m_state = kChannelPaused;
}

void gxtkAudio::ResumeChannel(int channel) {
    if (!m_alcContext || !ValidChannel(channel)) return;
    gxtkChannel& c = m_channels[channel];
    if (c.m_state != kChannelPaused) return;
    alSourcePlay(c.m_source);
    c.m_state = kChannelPlaying;
}

int gxtkAudio::ChannelState(int channel) {
    if (!ValidChannel(channel)) return kChannelStopped;
    gxtkChannel& c = m_channels[channel];
    if (c.m_state == kChannelPlaying && SourceStopped(channel)) c.m_state = kChannelStopped;
    return c.m_state;
}

void gxtkAudio::SetVolume(int channel, float volume) {
    if (!m_alcContext || !ValidChannel(channel)) return;
    alSourcef(m_channels[channel].AL_Source(), AL_GAIN, volume);
}

void gxtkAudio::SetPan(int channel, float pan) {
    if (!m_alcContext || !ValidChannel(channel)) return;
    alSource3f(m_channels[channel].AL_Source(), AL_POSITION, std::sin(pan), 0.0f, -std::cos(pan));
}

void gxtkAudio::SetRate(int channel, float rate) {
    if (!m_alcContext || !ValidChannel(channel)) return;
    alSourcef(m_channels[channel].AL_Source(), AL_PITCH, rate);
}

int gxtkAudio::PlayMusic(const String& path, int flags) {
    StopChannel(kMusicChannel);
    gxtkSample* sample = TakePreparedMusic(path);
    if (!sample) sample = LoadSample(path);
    if (!sample) return -1;
    return PlaySample(sample, kMusicChannel, flags);
}

void gxtkAudio::StopMusic() { StopChannel(kMusicChannel); }
void gxtkAudio::PauseMusic() { PauseChannel(kMusicChannel); }
void gxtkAudio::ResumeMusic() { ResumeChannel(kMusicChannel); }
int gxtkAudio::MusicState() { return ChannelState(kMusicChannel); }
void gxtkAudio::SetMusicVolume(float volume) { SetVolume(kMusicChannel, volume); }
