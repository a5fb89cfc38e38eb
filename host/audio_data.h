// Sound-file decoding for the host's LoadAudioData: opens the file through the host,
// picks the decoder by the file's extension and reports the decoded bytes to the
// collector. Shared by every host that decodes sounds; it does no OpenAL work.
#pragma once

#include "host/game.h"

// ".wav" (LoadWAV) or ".ogg" (LoadOGG), compared without regard to case; any other
// extension, a file that cannot be opened or one that does not decode gives null.
// The caller frees the buffer; the four ints receive length in frames, channels,
// bytes per sample and sample rate.
unsigned char* VoDecodeAudioFile(VoGame& host, const String& path, int* length, int* channels, int* format,
                                 int* hertz);
