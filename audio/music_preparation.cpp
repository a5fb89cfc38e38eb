// Music prepared ahead of time: a tune is opened and decoded a slice per call across
// many updates (the loading screen's), then handed to OpenAL a chunk buffer per call,
// so that no call does much work and the update that starts the tune only queues
// ready buffers on the music source. Playing is audio/audio.cpp.
//
//   PrepareMusic   open the stream
//   step 1 .. n    decode kPrepareSliceFrames frames each
//   step n+1 ..    one chunk of m_musicChunkFrames frames into its own buffer each
//   last step      the sample (all chunks, in order) becomes the prepared one
#include "audio/audio.h"

#include <cstdlib>

#include "host/image_data.h"  // VoReleaseFreedMemory

void gxtkAudio::PrepareMusic(const String& path) {
    m_preparing.reset();
    DropPreparedPcm();
    m_chunking = nullptr;
    m_prepared = nullptr;
    m_preparedPath = String();
    if (!m_alcContext || !VoGame::_game || path.IsEmpty()) return;
    m_preparing = VoGame::_game->OpenAudioStream(path);
    if (m_preparing) m_preparedPath = path;
}

void gxtkAudio::DropPreparedPcm() {
    std::free(m_pcm);
    m_pcm = nullptr;
    m_pcmFrames = m_pcmDone = 0;
}

bool gxtkAudio::PrepareMusicStep() {
    if (m_preparing) {
        if (m_preparing->Step(kPrepareSliceFrames)) return true;
        // The stream has ended: the decoded sound now goes to OpenAL in chunks.
        m_pcm = m_preparing->Finish(&m_pcmFrames, &m_pcmChannels, &m_pcmFormat, &m_pcmHertz);
        m_preparing.reset();
        m_pcmDone = 0;
        if (!m_pcm || m_pcmFrames <= 0) {
            DropPreparedPcm();
            m_preparedPath = String();  // PlayMusic loads it the ordinary way (and fails alike)
            return false;
        }
        m_chunking = new gxtkSample;
        return true;
    }
    if (!m_pcm) return false;
    int frames = m_pcmFrames - m_pcmDone;
    if (frames > m_musicChunkFrames) frames = m_musicChunkFrames > 0 ? m_musicChunkFrames : 1;
    const size_t frameBytes = size_t(m_pcmChannels) * size_t(m_pcmFormat);
    if (!AppendSampleChunk(m_chunking, m_pcm + size_t(m_pcmDone) * frameBytes, frames, m_pcmChannels, m_pcmFormat,
                           m_pcmHertz)) {
        DropPreparedPcm();
        m_chunking = nullptr;  // its chunks go to the deferred list with it
        m_preparedPath = String();
        return false;
    }
    m_pcmDone += frames;
    if (m_pcmDone < m_pcmFrames) return true;
    DropPreparedPcm();
    VoReleaseFreedMemory();  // the decoded tune is in OpenAL's buffers now
    m_prepared = m_chunking.get();
    m_chunking = nullptr;
    return false;
}

bool gxtkAudio::MusicPrepared(const String& path) {
    return !m_preparedPath.IsEmpty() && path == m_preparedPath && m_prepared;
}

gxtkSample* gxtkAudio::TakePreparedMusic(const String& path) {
    if (m_preparedPath.IsEmpty() || !(path == m_preparedPath)) return nullptr;
    while (PrepareMusicStep()) {
    }
    return m_prepared.get();
}
