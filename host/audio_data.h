// Sound-file decoding for the host's LoadAudioData: opens the file through the host,
// picks the decoder by the file's extension and reports the decoded bytes to the
// collector. Shared by every host that decodes sounds; it does no OpenAL work.
#pragma once

#include <memory>

#include "host/file.h"
#include "host/game.h"
#include "host/ogg.h"

// ".wav" (LoadWAV) or ".ogg" (LoadOGG), compared without regard to case; any other
// extension, a file that cannot be opened or one that does not decode gives null.
// The caller frees the buffer; the four ints receive length in frames, channels,
// bytes per sample and sample rate.
unsigned char* VoDecodeAudioFile(VoGame& host, const String& path, int* length, int* channels, int* format,
                                 int* hertz);

// A sound file decoded a slice at a time, for a long tune that must not stall one
// update: Ogg Vorbis streams decode `frames` frames per Step; WAV files are read whole
// when opened (they are short effects). Owns its open file until Finish.
class VoAudioStream {
  public:
    // Null when the file cannot be opened, has another extension or does not decode.
    static std::unique_ptr<VoAudioStream> Open(VoGame& host, const String& path);

    // True while more of the stream remains after this slice.
    bool Step(int frames);
    // Decodes whatever remains and hands over the whole sound as VoDecodeAudioFile
    // does (reported to the collector); null when nothing decoded.
    unsigned char* Finish(int* length, int* channels, int* format, int* hertz);

  private:
    VoFile file_;
    VoOggDecoder ogg_;
    bool isOgg_ = false;
    VoMallocBlock wav_;  // a WAV file's whole sound, read at Open
    int wavLength_ = 0, wavChannels_ = 0, wavFormat_ = 0, wavHertz_ = 0;
};
