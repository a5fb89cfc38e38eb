// A sample: one sound decoded whole into one OpenAL buffer. Buffers still attached to
// a source cannot be deleted, so released ones wait in a deferred list until
// FlushDiscarded finds them free. Decoding itself is the host's (LoadAudioData).
#pragma once

#include <AL/al.h>

#include "runtime/object.h"

class gxtkSample : public Object {
 public:
    ALuint m_buffer = 0;  // 0 when none

    gxtkSample() = default;
    explicit gxtkSample(ALuint buffer) : m_buffer(buffer) {}
    ~gxtkSample() override;  // a buffer still set goes to the deferred list

    void SetBuffer(ALuint buffer) { m_buffer = buffer; }
    // Hands the buffer to the deferred list and clears it.
    virtual void Discard();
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
