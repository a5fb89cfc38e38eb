// The host's sound loading: file opening through the host object (so resource paths
// apply), decoder choice by extension, and the native-memory report. The decoders
// are host/wav.cpp and host/ogg.cpp.
#include "host/audio_data.h"

#include <cstdlib>

#include "host/glfw_game.h"
#include "host/ogg.h"
#include "host/wav.h"
#include "runtime/gc.h"

namespace {

using Decoder = unsigned char* (*)(std::FILE*, int&, int&, int&, int&);

struct Extension {
    const char* suffix;  // lower case
    Decoder decode;
};

constexpr Extension kDecoders[] = {
    {".wav", LoadWAV},
    {".ogg", LoadOGG},
};

struct FileCloser {
    std::FILE* file;
    ~FileCloser() {
        if (file) std::fclose(file);
    }
};

}  // namespace

unsigned char* VoDecodeAudioFile(VoGame& host, const String& path, int* length, int* channels, int* format,
                                 int* hertz) {
    const String lower = path.ToLower();
    Decoder decode = nullptr;
    for (const Extension& e : kDecoders)
        if (lower.EndsWith(String(e.suffix))) decode = e.decode;
    if (!decode) return nullptr;

    FileCloser file{host.OpenFile(path, String("rb"))};
    if (!file.file) return nullptr;
    int frames = 0, chans = 0, bytes = 0, rate = 0;
    unsigned char* data = decode(file.file, frames, chans, bytes, rate);
    if (!data) return nullptr;
    *length = frames;
    *channels = chans;
    *format = bytes;
    *hertz = rate;
    gc_ext_malloced(frames * chans * bytes);
    return data;
}

unsigned char* VoGlfwGame::LoadAudioData(const String& path, int* length, int* channels, int* format, int* hertz) {
    return VoDecodeAudioFile(*this, path, length, channels, format, hertz);
}
