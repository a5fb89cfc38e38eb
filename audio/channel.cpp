// Source allocation for channels. Sources are never deleted: a channel keeps its
// source until another channel, finding OpenAL out of sources, takes it over after
// it has finished playing. The music channel's source is never taken.
#include "audio/audio.h"

ALuint gxtkChannel::AL_Source() {
    if (m_source) return m_source;
    gxtkAudio* device = gxtkAudio::audio;
    if (!device || !device->m_alcContext) return 0;

    alGetError();
    ALuint source = 0;
    alGenSources(1, &source);
    if (alGetError() == AL_NO_ERROR && source) {
        m_source = source;
        return m_source;
    }
    m_source = 0;
    for (int i = 0; i < gxtkAudio::kSoundChannels; ++i) {
        gxtkChannel& other = device->m_channels[i];
        if (&other == this || !other.m_source) continue;
        if (device->ChannelState(i) != kChannelStopped) continue;
        m_source = other.m_source;
        other.m_source = 0;
        break;
    }
    return m_source;
}
