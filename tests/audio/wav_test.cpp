// The WAV reader on generated files: the layouts real writers produce, and hostile
// headers that must end in null, never an over-read or a sound cut short.
#include <gtest/gtest.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <functional>

#include "host/wav.h"
#include "tests/audio/wav_fixture.h"

using wavfix::Bytes;
using wavfix::Chunk;
using wavfix::WavShape;

namespace {

struct Decoded {
    unsigned char* pcm = nullptr;
    int length = -1, channels = -1, format = -1, hertz = -1;
    ~Decoded() { std::free(pcm); }
};

void DecodeFile(std::FILE* f, Decoded& d) {
    d.pcm = LoadWAV(f, d.length, d.channels, d.format, d.hertz);
}

void Decode(const Bytes& bytes, Decoded& d) {
    std::FILE* f = wavfix::AsFile(bytes);
    ASSERT_NE(f, nullptr);
    DecodeFile(f, d);
    std::fclose(f);
}

struct WavCase {
    const char* name;
    std::function<void(WavShape&)> shape;
    bool loads;
    int frames, channels, format;
};

WavShape Base() {
    WavShape s;
    s.data = wavfix::Ramp(200);
    return s;
}

const WavCase kCases[] = {
    {"mono 16-bit, 200 data bytes", [](WavShape&) {}, true, 100, 1, 2},
    {"stereo 8-bit", [](WavShape& s) { s.channels = 2, s.bits = 8; }, true, 100, 2, 1},
    {"18-byte format chunk", [](WavShape& s) { s.fmtExtra = 2; }, true, 100, 1, 2},
    {"LIST chunk before data", [](WavShape& s) { s.before.push_back(Chunk{"LIST", wavfix::Ramp(26)}); }, true, 100, 1, 2},
    {"odd chunk with its pad byte", [](WavShape& s) { s.before.push_back(Chunk{"LIST", wavfix::Ramp(5)}); }, true, 100, 1, 2},
    {"odd chunk without a pad byte",
     [](WavShape& s) { s.before.push_back(Chunk{"LIST", wavfix::Ramp(5), -1, false}); }, true, 100, 1, 2},
    {"data not a whole number of frames",
     [](WavShape& s) { s.channels = 2, s.data = wavfix::Ramp(203); }, true, 50, 2, 2},
    {"data size one byte larger than the file", [](WavShape& s) { s.dataSizeField = 201; }, false, 0, 0, 0},
    {"data size larger than the file", [](WavShape& s) { s.dataSizeField = 1000; }, false, 0, 0, 0},
    {"data size 0xFFFFFFFF (streaming writer)", [](WavShape& s) { s.dataSizeField = 0xFFFFFFFF; }, false, 0, 0, 0},
    {"24-bit samples keep their 3 bytes", [](WavShape& s) { s.bits = 24, s.data = wavfix::Ramp(300); }, true, 100, 1, 3},
    {"other chunk larger than the file",
     [](WavShape& s) { s.before.push_back(Chunk{"LIST", wavfix::Ramp(4), 0x7FFFFFF0}); }, false, 0, 0, 0},
    {"0 channels", [](WavShape& s) { s.channels = 0; }, false, 0, 0, 0},
    {"0 bits", [](WavShape& s) { s.bits = 0; }, false, 0, 0, 0},
    {"7 bits (0 bytes per sample)", [](WavShape& s) { s.bits = 7; }, false, 0, 0, 0},
    {"0 Hz", [](WavShape& s) { s.rate = 0; }, false, 0, 0, 0},
    {"not PCM", [](WavShape& s) { s.formatTag = 3; }, false, 0, 0, 0},
    {"missing format chunk", [](WavShape& s) { s.withFmt = false; }, false, 0, 0, 0},
    {"format chunk after another chunk",
     [](WavShape& s) { s.withFmt = false, s.before.push_back(Chunk{"LIST", wavfix::Ramp(4)}); }, false, 0, 0, 0},
    {"missing data chunk", [](WavShape& s) { s.withData = false; }, false, 0, 0, 0},
    {"empty data chunk", [](WavShape& s) { s.data.clear(); }, false, 0, 0, 0},
    {"data smaller than one frame", [](WavShape& s) { s.channels = 2, s.data = wavfix::Ramp(3); }, false, 0, 0, 0},
};

TEST(LoadWAV, TableOfLayoutsAndHostileHeaders) {
    for (const WavCase& c : kCases) {
        SCOPED_TRACE(c.name);
        WavShape s = Base();
        c.shape(s);
        Bytes file = wavfix::Build(s);
        Decoded d;
        Decode(file, d);
        if (!c.loads) {
            EXPECT_EQ(d.pcm, nullptr);
            continue;
        }
        ASSERT_NE(d.pcm, nullptr);
        EXPECT_EQ(d.length, c.frames);
        EXPECT_EQ(d.channels, c.channels);
        EXPECT_EQ(d.format, c.format);
        EXPECT_EQ(d.hertz, 22050);
        const size_t bytes = size_t(d.length) * d.channels * d.format;
        EXPECT_EQ(std::memcmp(d.pcm, s.data.data(), bytes), 0);
        // The buffer follows the bytes in the file, never the size the header claims.
        EXPECT_LE(malloc_usable_size(d.pcm), file.size());
    }
}

TEST(LoadWAV, ReadsFromTheCurrentPosition) {
    Bytes file(13, 0xAB);
    Bytes wav = wavfix::Build(Base());
    file.insert(file.end(), wav.begin(), wav.end());
    std::FILE* f = wavfix::AsFile(file);
    ASSERT_EQ(std::fseek(f, 13, SEEK_SET), 0);
    Decoded d;
    DecodeFile(f, d);
    std::fclose(f);
    ASSERT_NE(d.pcm, nullptr);
    EXPECT_EQ(d.length, 100);
}

// A file cut at any byte is refused: its data chunk is always shorter than it says.
TEST(LoadWAV, FileCutAnywhere) {
    WavShape s = Base();
    s.channels = 2;
    s.before.push_back(Chunk{"LIST", wavfix::Ramp(9)});
    const Bytes full = wavfix::Build(s);
    for (size_t cut = 0; cut < full.size(); ++cut) {
        SCOPED_TRACE(cut);
        Decoded d;
        Decode(Bytes(full.begin(), full.begin() + cut), d);
        EXPECT_EQ(d.pcm, nullptr);
    }
    Decoded whole;
    Decode(full, whole);
    EXPECT_NE(whole.pcm, nullptr);
}

// A pipe cannot report how much is left: the reader must still stop at the real end,
// and refuse a data chunk that ends early, while a whole one loads.
TEST(LoadWAV, UnseekableStream) {
    for (int64_t sizeField : {int64_t(-1), int64_t(0x7FFFFFFF)}) {
        SCOPED_TRACE(sizeField);
        WavShape s = Base();
        s.dataSizeField = sizeField;
        const Bytes file = wavfix::Build(s);
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        ASSERT_EQ(write(fds[1], file.data(), file.size()), ssize_t(file.size()));
        close(fds[1]);
        std::FILE* f = fdopen(fds[0], "rb");
        ASSERT_NE(f, nullptr);
        Decoded d;
        DecodeFile(f, d);
        std::fclose(f);
        if (sizeField >= 0) {
            EXPECT_EQ(d.pcm, nullptr);
            continue;
        }
        ASSERT_NE(d.pcm, nullptr);
        EXPECT_EQ(d.length, 100);
        EXPECT_EQ(std::memcmp(d.pcm, s.data.data(), 200), 0);
    }
}

}  // namespace
