// A sample: one sound decoded whole into one OpenAL buffer, or (a long tune) into a
// row of chunk buffers that a source plays queued one after the other. Buffers still
// attached to a source cannot be deleted, so released ones wait in a deferred list
// until FlushDiscarded finds them free. Decoding itself is the host's (LoadAudioData).
#pragma once

#include <AL/al.h>

#include <vector>

#include "runtime/object.h"

class gxtkSample : public Object {
 public:
    ALuint m_buffer = 0;            // 0 when none (also for a chunked sample)
    std::vector<ALuint> m_chunks;   // the sound in order, when it is chunked

    gxtkSample() = default;
    explicit gxtkSample(ALuint buffer) : m_buffer(buffer) {}
    ~gxtkSample() override;  // a buffer still set goes to the deferred list

    void SetBuffer(ALuint buffer) { m_buffer = buffer; }
    // Hands the buffer (or the chunks) to the deferred list and clears it.
    virtual void Discard();
    // Attaches the sound to a stopped source: the one buffer, or the chunks queued.
    void AttachTo(ALuint source) const;
};

// The audio module's deferred deletions (not part of the program's API): detaches
// buffers from stopped sources, then deletes every listed buffer that OpenAL lets go;
// refused ones stay for the next call. Run before each load and each play.
void FlushDiscarded();
// Buffers waiting for deletion (diagnostics and tests).
int DiscardedBufferCount();

// Fills `sample` with a new OpenAL buffer holding decoded PCM (the layout LoadAudioData
// reports) and frees `data` in every case; false for a layout OpenAL cannot play.
bool FillSampleBuffer(gxtkSample* sample, unsigned char* data, int length, int channels, int format, int hertz);
// Appends one chunk buffer with `frames` frames of PCM from `data` (not freed) to a
// chunked sample; false for a layout OpenAL cannot play or an OpenAL failure.
bool AppendSampleChunk(gxtkSample* sample, const unsigned char* data, int frames, int channels, int format,
                       int hertz);
