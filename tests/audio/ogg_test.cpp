// The Ogg Vorbis loader on streams made by the reference encoder, and on damaged
// copies of them: every one must end in null or a well-formed sound.
#include <gtest/gtest.h>
#include <malloc.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "host/ogg.h"
#include "tests/audio/ogg_fixture.h"
#include "tests/audio/wav_fixture.h"

namespace {

struct Decoded {
    unsigned char* pcm = nullptr;
    int length = -1, channels = -1, format = -1, hertz = -1;
    ~Decoded() { std::free(pcm); }
};

void Decode(const std::vector<unsigned char>& bytes, Decoded& d) {
    std::FILE* f = wavfix::AsFile(bytes);
    ASSERT_NE(f, nullptr);
    d.pcm = LoadOGG(f, d.length, d.channels, d.format, d.hertz);
    std::fclose(f);
}

TEST(LoadOGG, StereoStreamReportsEveryFrame) {
    // 10000 frames need the buffer to grow twice (4096, 8192, 16384 frames of room).
    const auto ogg = oggfix::EncodeTone(2, 22050, 10000);
    ASSERT_FALSE(ogg.empty());
    Decoded d;
    Decode(ogg, d);
    ASSERT_NE(d.pcm, nullptr);
    EXPECT_EQ(d.length, 10000);
    EXPECT_EQ(d.channels, 2);
    EXPECT_EQ(d.format, 2);
    EXPECT_EQ(d.hertz, 22050);
    EXPECT_GE(malloc_usable_size(d.pcm), size_t(10000) * 4);

    // The channels stay apart and in order: count rising zero crossings per channel.
    const auto* s = reinterpret_cast<const short*>(d.pcm);
    int crossings[2] = {0, 0};
    for (int i = 1; i < d.length; ++i)
        for (int c = 0; c < 2; ++c)
            if (s[(i - 1) * 2 + c] < 0 && s[i * 2 + c] >= 0) ++crossings[c];
    const double seconds = 10000.0 / 22050.0;
    EXPECT_NEAR(crossings[0] / seconds, 440.0, 10.0);
    EXPECT_NEAR(crossings[1] / seconds, 660.0, 10.0);
}

TEST(LoadOGG, MonoStreamAndNonOggBytes) {
    Decoded mono;
    Decode(oggfix::EncodeTone(1, 44100, 3000), mono);
    ASSERT_NE(mono.pcm, nullptr);
    EXPECT_EQ(mono.length, 3000);
    EXPECT_EQ(mono.channels, 1);
    EXPECT_EQ(mono.hertz, 44100);

    Decoded wav;
    wavfix::WavShape s;
    s.data = wavfix::Ramp(200);
    Decode(wavfix::Build(s), wav);
    EXPECT_EQ(wav.pcm, nullptr);

    Decoded empty;
    Decode({}, empty);
    EXPECT_EQ(empty.pcm, nullptr);
}

// Cut and corrupted streams: the decoder may give up or decode garbage, but what it
// returns must be consistent and it must never read or write out of bounds.
// The last page of a stream with its granule position (the stream's length in frames)
// replaced, and its checksum made right again.
std::vector<unsigned char> WithLength(std::vector<unsigned char> ogg, uint64_t frames) {
    size_t last = ogg.size();
    for (size_t i = 0; i + 4 <= ogg.size(); ++i)
        if (std::memcmp(&ogg[i], "OggS", 4) == 0) last = i;
    if (last + 27 > ogg.size()) return {};
    unsigned char* page = &ogg[last];
    for (int i = 0; i < 8; ++i) page[6 + i] = static_cast<unsigned char>(frames >> (8 * i));
    size_t size = 27 + page[26];
    for (int i = 0; i < page[26]; ++i) size += page[27 + i];
    for (int i = 22; i < 26; ++i) page[i] = 0;
    uint32_t crc = 0;
    for (size_t i = 0; i < size; ++i) {
        crc ^= uint32_t(page[i]) << 24;
        for (int b = 0; b < 8; ++b) crc = crc & 0x80000000u ? crc << 1 ^ 0x04c11db7u : crc << 1;
    }
    for (int i = 0; i < 4; ++i) page[22 + i] = static_cast<unsigned char>(crc >> (8 * i));
    return ogg;
}

// More than two channels, or a length beyond ten minutes, is refused before decoding.
TEST(LoadOGG, RefusesWideAndLongStreams) {
    constexpr int kRate = 8000;
    constexpr uint64_t kTenMinutes = 600 * kRate;
    const auto stereo = oggfix::EncodeTone(2, kRate, 3000);
    ASSERT_FALSE(stereo.empty());
    struct Case {
        const char* name;
        std::vector<unsigned char> file;
        bool loads;
    } cases[] = {
        {"stereo", stereo, true},
        {"three channels", oggfix::EncodeTone(3, kRate, 3000), false},
        {"six channels", oggfix::EncodeTone(6, kRate, 3000), false},
        {"claims exactly ten minutes", WithLength(stereo, kTenMinutes), true},
        {"claims one frame more", WithLength(stereo, kTenMinutes + 1), false},
        {"claims a day", WithLength(stereo, uint64_t(86400) * kRate), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.file.empty());
        Decoded d;
        Decode(c.file, d);
        EXPECT_EQ(d.pcm != nullptr, c.loads);
        if (d.pcm) {
            EXPECT_EQ(d.channels, 2);
        }
    }
}

// A setup header found by fuzzing: a sparse codebook of millions of entries, then an
// error. The decoder used to keep the lengths it had allocated for it (5 MB per load).
TEST(LoadOGG, HostileSetupHeaderLeavesNoMemoryBehind) {
    std::FILE* f = std::fopen(SKARNEL_FUZZ_CORPUS "/ogg/setup-leak.ogg", "rb");
    ASSERT_NE(f, nullptr);
    std::vector<unsigned char> file(8192);
    file.resize(std::fread(file.data(), 1, file.size(), f));
    std::fclose(f);
    auto inUse = [] {
        const struct mallinfo2 m = mallinfo2();
        return m.uordblks + m.hblkhd;  // small blocks and mapped large ones
    };
    const size_t before = inUse();
    for (int i = 0; i < 10; ++i) {
        Decoded d;
        Decode(file, d);
        EXPECT_EQ(d.pcm, nullptr);
    }
    EXPECT_LT(inUse(), before + (1u << 20));
}

// Every input the fuzz target found and that is kept: null, or a well-formed sound,
// without a read outside its buffers (the sanitizer build checks each).
TEST(LoadOGG, KeptFuzzFindingsLoadSafely) {
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(SKARNEL_FUZZ_CORPUS "/ogg")) {
        SCOPED_TRACE(entry.path().filename().string());
        std::ifstream in(entry.path(), std::ios::binary);
        const std::vector<unsigned char> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        Decoded d;
        Decode(file, d);
        ++files;
        if (!d.pcm) continue;
        EXPECT_GT(d.length, 0);
        EXPECT_TRUE(d.channels == 1 || d.channels == 2);
        EXPECT_GE(malloc_usable_size(d.pcm), size_t(d.length) * d.channels * 2);
    }
    EXPECT_GE(files, 2);
}

TEST(LoadOGG, DamagedStreams) {
    const auto good = oggfix::EncodeTone(2, 22050, 6000);
    ASSERT_FALSE(good.empty());
    auto check = [](const Decoded& d) {
        if (!d.pcm) return;
        EXPECT_GT(d.length, 0);
        EXPECT_GE(d.channels, 1);
        EXPECT_EQ(d.format, 2);
        EXPECT_GE(malloc_usable_size(d.pcm), size_t(d.length) * d.channels * 2);
    };
    for (size_t cut = 0; cut < good.size(); cut += 97) {
        SCOPED_TRACE(cut);
        Decoded d;
        Decode(std::vector<unsigned char>(good.begin(), good.begin() + cut), d);
        check(d);
        if (d.pcm) {
            EXPECT_LE(d.length, 6000);
        }
    }
    unsigned seed = 12345;
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE(round);
        auto bad = good;
        for (int k = 0; k < 8; ++k) {
            seed = seed * 1103515245u + 12345u;
            bad[(seed >> 8) % bad.size()] ^= static_cast<unsigned char>(1u << (seed >> 28) % 8);
        }
        Decoded d;
        Decode(bad, d);
        check(d);
    }
}

}  // namespace

namespace {

// Slices of any size add up to exactly what the whole-stream loader gives, and a slice
// never decodes much more than asked (at most one Vorbis packet beyond it).
TEST(VoOggDecoder, SlicesAddUpToTheWholeStream) {
    const auto ogg = oggfix::EncodeTone(2, 22050, 30000);
    ASSERT_FALSE(ogg.empty());
    Decoded whole;
    Decode(ogg, whole);
    ASSERT_NE(whole.pcm, nullptr);
    for (int slice : {1, 1000, 8192, 1 << 20}) {
        SCOPED_TRACE(slice);
        std::FILE* f = wavfix::AsFile(ogg);
        ASSERT_NE(f, nullptr);
        VoOggDecoder decoder;
        ASSERT_TRUE(decoder.Open(f));
        int steps = 0;
        while (decoder.Step(slice)) ++steps;
        // A packet of this stream holds at most 1024 frames.
        EXPECT_GE(steps, 30000 / (slice + 1024) - 1);
        EXPECT_LE(steps, (30000 + slice - 1) / slice);
        Decoded sliced;
        sliced.pcm = decoder.Release(sliced.length, sliced.channels, sliced.format, sliced.hertz);
        std::fclose(f);
        ASSERT_NE(sliced.pcm, nullptr);
        EXPECT_EQ(sliced.length, whole.length);
        EXPECT_EQ(sliced.channels, 2);
        EXPECT_EQ(sliced.hertz, 22050);
        EXPECT_EQ(std::memcmp(sliced.pcm, whole.pcm, size_t(whole.length) * 4), 0);
        EXPECT_FALSE(decoder.Step(slice));  // released: nothing more
    }
}

TEST(VoOggDecoder, RefusesWhatIsNotAStream) {
    std::FILE* f = wavfix::AsFile(std::vector<unsigned char>(100, 'x'));
    ASSERT_NE(f, nullptr);
    VoOggDecoder decoder;
    EXPECT_FALSE(decoder.Open(f));
    EXPECT_FALSE(decoder.Step(100));
    int length = -1, channels = -1, format = -1, hertz = -1;
    EXPECT_EQ(decoder.Release(length, channels, format, hertz), nullptr);
    EXPECT_EQ(length, -1);
    std::fclose(f);
}

}  // namespace
