// Samples: loading a decoded sound into an OpenAL buffer, and the deferred deletion
// of buffers that may still be attached to a source when their sample goes away.
#include "audio/sample.h"

#include <cstdlib>
#include <vector>

#include "audio/audio.h"
#include "host/game.h"

namespace {

// Buffer names released by samples and not yet deleted.
std::vector<ALuint> discarded;

ALenum BufferFormat(int channels, int bytesPerSample) {
    if (channels == 1 && bytesPerSample == 1) return AL_FORMAT_MONO8;
    if (channels == 1 && bytesPerSample == 2) return AL_FORMAT_MONO16;
    if (channels == 2 && bytesPerSample == 1) return AL_FORMAT_STEREO8;
    if (channels == 2 && bytesPerSample == 2) return AL_FORMAT_STEREO16;
    return 0;
}

}  // namespace

gxtkSample::~gxtkSample() { Discard(); }

void gxtkSample::Discard() {
    if (m_buffer) discarded.push_back(m_buffer);
    m_buffer = 0;
    discarded.insert(discarded.end(), m_chunks.begin(), m_chunks.end());
    m_chunks.clear();
}

void gxtkSample::AttachTo(ALuint source) const {
    // Setting the buffer also empties whatever queue the source had.
    alSourcei(source, AL_BUFFER, ALint(m_buffer));
    if (!m_chunks.empty()) alSourceQueueBuffers(source, ALsizei(m_chunks.size()), m_chunks.data());
}

int DiscardedBufferCount() { return int(discarded.size()); }

void FlushDiscarded() {
    if (discarded.empty()) return;
    gxtkAudio* device = gxtkAudio::audio;
    if (!device || !device->m_alcContext) return;
    // Detach buffers from every source that has stopped, also on channels already
    // known to be stopped: a stopped source holding a discarded buffer would
    // otherwise keep it from being deleted until the channel plays again.
    for (int i = 0; i < gxtkAudio::kChannels; ++i) {
        const gxtkChannel& c = device->m_channels[i];
        if (c.m_source && device->SourceStopped(i)) alSourcei(c.m_source, AL_BUFFER, 0);
    }
    std::vector<ALuint> kept;
    for (ALuint buffer : discarded) {
        alGetError();
        alDeleteBuffers(1, &buffer);
        if (alGetError() != AL_NO_ERROR) kept.push_back(buffer);
    }
    discarded.swap(kept);
}

gxtkSample* gxtkAudio::LoadSample(const String& path) {
    FlushDiscarded();
    gxtkSample* sample = new gxtkSample;
    return LoadSample__UNSAFE__(sample, path) ? sample : nullptr;
}

bool gxtkAudio::LoadSample__UNSAFE__(gxtkSample* sample, const String& path) {
    if (!m_alcContext || !sample || !VoGame::_game) return false;
    int length = 0, channels = 0, format = 0, hertz = 0;
    unsigned char* data = VoGame::_game->LoadAudioData(path, &length, &channels, &format, &hertz);
    if (!data) return false;
    return FillSampleBuffer(sample, data, length, channels, format, hertz);
}

bool FillSampleBuffer(gxtkSample* sample, unsigned char* data, int length, int channels, int format, int hertz) {
    // A layout OpenAL cannot play (more than two channels, 24-bit samples) is
    // refused here rather than turned into a sample with an empty buffer.
    const ALenum alFormat = BufferFormat(channels, format);
    if (!alFormat || length <= 0 || hertz <= 0) {
        std::free(data);
        return false;
    }
    alGetError();
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    if (alGetError() != AL_NO_ERROR || !buffer) {
        std::free(data);
        return false;
    }
    alBufferData(buffer, alFormat, data, ALsizei(length) * channels * format, hertz);
    std::free(data);
    if (alGetError() != AL_NO_ERROR) {
        alDeleteBuffers(1, &buffer);
        return false;
    }
    sample->SetBuffer(buffer);
    return true;
}

bool AppendSampleChunk(gxtkSample* sample, const unsigned char* data, int frames, int channels, int format,
                       int hertz) {
    const ALenum alFormat = BufferFormat(channels, format);
    if (!sample || !data || !alFormat || frames <= 0 || hertz <= 0) return false;
    alGetError();
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    if (alGetError() != AL_NO_ERROR || !buffer) return false;
    alBufferData(buffer, alFormat, data, ALsizei(frames) * channels * format, hertz);
    if (alGetError() != AL_NO_ERROR) {
        alDeleteBuffers(1, &buffer);
        return false;
    }
    sample->m_chunks.push_back(buffer);
    return true;
}
