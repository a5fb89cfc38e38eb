// Music decoded ahead of time: a tune is opened, decoded a slice per call across many
// updates (the loading screen's), and turned into a sample once, so that the update
// that starts the tune only attaches a ready buffer. Playing is audio/audio.cpp.
#include "audio/audio.h"

void gxtkAudio::PrepareMusic(const String& path) {
    m_preparing.reset();
    m_prepared = nullptr;
    m_preparedPath = String();
    if (!m_alcContext || !VoGame::_game || path.IsEmpty()) return;
    m_preparing = VoGame::_game->OpenAudioStream(path);
    if (m_preparing) m_preparedPath = path;
}

bool gxtkAudio::PrepareMusicStep() {
    if (!m_preparing) return false;
    if (m_preparing->Step(kPrepareSliceFrames)) return true;
    // The stream has ended: the last part of the work is the OpenAL buffer.
    int length = 0, channels = 0, format = 0, hertz = 0;
    unsigned char* data = m_preparing->Finish(&length, &channels, &format, &hertz);
    m_preparing.reset();
    gxtkSample* sample = new gxtkSample;
    if (data && FillSampleBuffer(sample, data, length, channels, format, hertz)) {
        m_prepared = sample;
    } else {
        m_preparedPath = String();  // PlayMusic loads it the ordinary way (and fails alike)
    }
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
