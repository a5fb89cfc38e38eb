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

// Holds the results of one load and owns the sample buffer, which is released with free because
// the tests treat it as a malloc block. The numbers start at -1 so a value the loader did not set
// stands out. A copy would free the same buffer twice, so the helpers fill it by reference.
struct Decoded {
    unsigned char* pcm = nullptr;
    int length = -1, channels = -1, format = -1, hertz = -1;
    ~Decoded() { std::free(pcm); }
};

// Leaves the stream open and where the loader stopped; the caller closes it. Tests that need a
// special stream, such as one at an offset or a pipe, call this directly.
void DecodeFile(std::FILE* f, Decoded& d) {
    d.pcm = LoadWAV(f, d.length, d.channels, d.format, d.hertz);
}

// Returns void because ASSERT_NE leaves the function with a plain return. That ends only this
// helper: the calling test goes on with pcm still null.
void Decode(const Bytes& bytes, Decoded& d) {
    std::FILE* f = wavfix::AsFile(bytes);
    ASSERT_NE(f, nullptr);
    DecodeFile(f, d);
    std::fclose(f);
}

// One row of the table: `shape` edits a fresh Base() before the file is built. The last three
// numbers are compared only when `loads` is true, so refused rows leave them 0. `format` is bytes
// per sample, 2 for 16-bit.
struct WavCase {
    const char* name;
    std::function<void(WavShape&)> shape;
    bool loads;
    int frames, channels, format;
};

// Mono 16-bit by the WavShape defaults, so the 200 data bytes are 100 frames.
WavShape Base() {
    WavShape s;
    s.data = wavfix::Ramp(200);
    return s;
}

// Expected frames are the data bytes divided by the frame size, rounded down: 203 bytes of stereo
// 16-bit make 50 frames of 4 bytes, and 3 bytes are left over. Build derives the block alignment
// from channels and bits while alignField is -1, so a row about alignment must set it. With 7 bits
// the derived value is 0, since 7 / 8 is 0 in integers.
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
    {"12 bits in 16-bit containers", [](WavShape& s) { s.bits = 12, s.alignField = 2; }, false, 0, 0, 0},
    {"20 bits in 24-bit containers, stereo",
     [](WavShape& s) { s.channels = 2, s.bits = 20, s.alignField = 6, s.data = wavfix::Ramp(600); }, false, 0, 0, 0},
    {"a block smaller than one frame", [](WavShape& s) { s.channels = 2, s.alignField = 2; }, false, 0, 0, 0},
    {"a block that is not whole containers", [](WavShape& s) { s.channels = 2, s.alignField = 5; }, false, 0, 0, 0},
    {"block alignment left 0", [](WavShape& s) { s.alignField = 0; }, true, 100, 1, 2},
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
        // A plain prefix comparison works because the rows that load have tightly packed frames,
        // so the samples come out in file order. For the 203-byte row it covers 50 * 2 * 2 = 200
        // bytes.
        EXPECT_EQ(std::memcmp(d.pcm, s.data.data(), bytes), 0);
        // The buffer follows the bytes in the file, never the size the header claims.
        EXPECT_LE(malloc_usable_size(d.pcm), file.size());
    }
}

// A block alignment wider than the samples need: the frames are counted by it, and each
// channel's sample is taken from the high end of its container.
TEST(LoadWAV, WideBlocksGiveTheirFramesAndTheSamplesInThem) {
    // The 121 data bytes give the frame counts: 121 / 4 = 30, 121 / 8 = 15 and 121 / 2 = 60, with
    // one byte over in each case.
    struct Case {
        const char* name;
        uint32_t channels, bits, align;
        int frames;
    } cases[] = {
        {"mono 16-bit in 4-byte blocks", 1, 16, 4, 30},
        {"stereo 16-bit in 8-byte blocks", 2, 16, 8, 15},
        {"stereo 24-bit in 32-bit containers", 2, 24, 8, 15},
        {"mono 8-bit in 2-byte blocks", 1, 8, 2, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WavShape s = Base();
        s.channels = c.channels, s.bits = c.bits, s.alignField = c.align;
        s.data = wavfix::Ramp(121);  // whole blocks and one byte over
        Decoded d;
        Decode(wavfix::Build(s), d);
        ASSERT_NE(d.pcm, nullptr);
        EXPECT_EQ(d.length, c.frames);
        EXPECT_EQ(d.channels, int(c.channels));
        EXPECT_EQ(d.format, int(c.bits / 8));
        // A block is split evenly between the channels: stereo in 8-byte blocks has 4-byte
        // containers, of which a 24-bit sample fills 3.
        const uint32_t bytes = c.bits / 8, container = c.align / c.channels;
        Bytes want;
        // Rebuilds the expected samples by skipping the low bytes of each container. For stereo
        // 24-bit, frame 1, channel 1 starts at 1 * 8 + 1 * 4 + 4 - 3 = 13: one block, one
        // container and one padding byte are passed over.
        for (int f = 0; f < c.frames; ++f)
            for (uint32_t ch = 0; ch < c.channels; ++ch)
                for (uint32_t k = 0; k < bytes; ++k) want.push_back(s.data[f * c.align + ch * container + container - bytes + k]);
        EXPECT_EQ(Bytes(d.pcm, d.pcm + want.size()), want);
    }
}

TEST(LoadWAV, ReadsFromTheCurrentPosition) {
    // Leading bytes that are not a RIFF header, so a loader that rewound the stream would fail
    // here.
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
    // The full file is 262 bytes: 12 for the RIFF header, 24 for the format chunk, 18 for the
    // padded LIST chunk and 8 + 200 for the data chunk. The cuts thus fall inside every header and
    // body, from an empty file to one with 199 of its 200 data bytes.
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
    // The uncut file must load, or the refusals above could come from something other than the
    // cut.
    Decoded whole;
    Decode(full, whole);
    EXPECT_NE(whole.pcm, nullptr);
}

// A pipe cannot report how much is left: the reader must still stop at the real end,
// and refuse a data chunk that ends early, while a whole one loads.
TEST(LoadWAV, UnseekableStream) {
    // -1 makes Build write the real size, 200; the other value claims far more than the pipe will
    // deliver.
    for (int64_t sizeField : {int64_t(-1), int64_t(0x7FFFFFFF)}) {
        SCOPED_TRACE(sizeField);
        WavShape s = Base();
        s.dataSizeField = sizeField;
        const Bytes file = wavfix::Build(s);
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        // One write before any read works because the 244 bytes fit in the pipe's buffer; a file
        // larger than that would block here, as nothing is reading yet.
        ASSERT_EQ(write(fds[1], file.data(), file.size()), ssize_t(file.size()));
        // The reader sees the end of the stream only once the write end is closed; left open, a
        // read past the last byte would wait forever.
        close(fds[1]);
        // The stream takes over the read descriptor, so fclose below closes it too.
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
