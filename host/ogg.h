// Ogg Vorbis loader: decodes a stream from an open file into interleaved 16-bit PCM,
// either whole (LoadOGG) or a slice of frames at a time (VoOggDecoder), so a long tune
// can be decoded across many updates. Neither owns or closes the file.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>

// On success returns a malloc'd buffer (the caller frees it) and sets length (sample
// frames decoded), channels, format (always 2 bytes per sample) and hertz; a stream
// that cannot be opened, yields no audio, has more than two channels or lasts more
// than ten minutes gives null (the last two before any decoding).
unsigned char* LoadOGG(std::FILE* file, int& length, int& channels, int& format, int& hertz);

struct stb_vorbis;

// One stream decoded in slices. The file must stay open, and untouched by anyone else,
// until the decoder is done with it.
class VoOggDecoder {
  public:
    VoOggDecoder();
    ~VoOggDecoder();
    VoOggDecoder(const VoOggDecoder&) = delete;
    VoOggDecoder& operator=(const VoOggDecoder&) = delete;

    // Reads the headers from the current file position; false when the stream cannot
    // be opened (the decoder then stays empty and Step does nothing).
    bool Open(std::FILE* file);
    // Decodes at most about `frames` more frames (at least one Vorbis packet); false
    // once the stream has ended or failed, true while more may follow.
    bool Step(int frames);
    // The frames decoded so far as a malloc'd buffer the caller frees, with its layout
    // as for LoadOGG; null when nothing was decoded or the stream ran past ten
    // minutes. The decoder is empty afterwards.
    unsigned char* Release(int& length, int& channels, int& format, int& hertz);

  private:
    struct VorbisCloser {
        void operator()(stb_vorbis* v) const;
    };
    struct FreeDeleter {
        void operator()(void* p) const;
    };
    std::unique_ptr<char, FreeDeleter> arena_;  // every allocation of the decoder
    std::unique_ptr<stb_vorbis, VorbisCloser> vorbis_;
    short* pcm_ = nullptr;  // capacity_ frames of channels_ units
    int64_t capacity_ = 0;
    int64_t frames_ = 0;
    int64_t maxFrames_ = 0;  // beyond this the stream is refused
    int channels_ = 0;
    int hertz_ = 0;
    bool ended_ = true;
    bool refused_ = false;
};
