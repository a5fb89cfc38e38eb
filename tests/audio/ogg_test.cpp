// The Ogg Vorbis loader on streams made by the reference encoder, and on damaged
// copies of them: every one must end in null or a well-formed sound.
#include <gtest/gtest.h>
#include <malloc.h>

#include <cmath>
#include <cstring>
#include <cstdlib>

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
