// The host's sound loading: file opening through the host object (so resource paths
// apply), decoder choice by extension, and the native-memory report. The decoders
// are host/wav.cpp and host/ogg.cpp.
#include "host/audio_data.h"

#include <cstdint>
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

// A new format needs a row here; VoAudioStream::Open tests for its suffixes separately.
constexpr Extension kDecoders[] = {
    {".wav", LoadWAV},
    {".ogg", LoadOGG},
};

// Closes the file on every way out of VoDecodeAudioFile, including a failed decode.
struct FileCloser {
    std::FILE* file;
    ~FileCloser() {
        if (file) std::fclose(file);
    }
};

}  // namespace

// The four output ints are written only on success, so after a null result they hold whatever the
// caller put there.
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
    // The buffer lies outside the collector's heap, so its size is reported: 44100 stereo frames
    // of 2 bytes count as 176400.
    gc_ext_malloced(frames * chans * bytes);
    return data;
}

// An Ogg file stays open because later Steps read from it, while a WAV file is decoded here in
// full and closed at once. A failure returns null and destroys the half-built stream.
std::unique_ptr<VoAudioStream> VoAudioStream::Open(VoGame& host, const String& path) {
    const String lower = path.ToLower();
    const bool ogg = lower.EndsWith(String(".ogg"));
    if (!ogg && !lower.EndsWith(String(".wav"))) return nullptr;
    auto stream = std::make_unique<VoAudioStream>();
    stream->file_.reset(host.OpenFile(path, String("rb")));
    if (!stream->file_) return nullptr;
    stream->isOgg_ = ogg;
    if (ogg) {
        if (!stream->ogg_.Open(stream->file_.get())) return nullptr;
    } else {
        VoAudioStream& s = *stream;
        s.wav_.reset(LoadWAV(s.file_.get(), s.wavLength_, s.wavChannels_, s.wavFormat_, s.wavHertz_));
        s.file_.reset();
        if (!s.wav_) return nullptr;
    }
    return stream;
}

// False for a WAV sound, which has nothing left to decode, so the caller can go straight to
// Finish.
bool VoAudioStream::Step(int frames) { return isOgg_ && ogg_.Step(frames); }

unsigned char* VoAudioStream::Finish(int* length, int* channels, int* format, int* hertz) {
    int frames = 0, chans = 0, bytes = 0, rate = 0;
    unsigned char* data = nullptr;
    if (isOgg_) {
        // Each call asks for as many frames as an int can hold, and the loop runs until the
        // decoder reports the end.
        while (ogg_.Step(INT32_MAX)) {
        }
        data = ogg_.Release(frames, chans, bytes, rate);
    } else {
        data = wav_.release();
        frames = wavLength_, chans = wavChannels_, bytes = wavFormat_, rate = wavHertz_;
    }
    // Closed only now, since the Ogg decoder was reading from it until the loop above ended.
    file_.reset();
    if (!data) return nullptr;
    *length = frames;
    *channels = chans;
    *format = bytes;
    *hertz = rate;
    // Reported at the hand-over, not in Open or Step, so a stream dropped before Finish adds
    // nothing to the count here.
    gc_ext_malloced(frames * chans * bytes);
    return data;
}

unsigned char* VoGlfwGame::LoadAudioData(const String& path, int* length, int* channels, int* format, int* hertz) {
    return VoDecodeAudioFile(*this, path, length, channels, format, hertz);
}

std::unique_ptr<VoAudioStream> VoGlfwGame::OpenAudioStream(const String& path) {
    return VoAudioStream::Open(*this, path);
}
