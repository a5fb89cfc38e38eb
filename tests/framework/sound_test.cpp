// Sound effects and tunes: the effect file-name rule, loading into slots from a data
// directory, channel rotation, pitch, volume and pan as the real OpenAL device (null
// backend) reports them, the volume settings, and the music state.
#include <AL/al.h>
#include <gtest/gtest.h>

#include "framework/sound.h"
#include "tests/audio/ogg_fixture.h"
#include "tests/audio/wav_fixture.h"
#include "tests/framework/world_fixture.h"

namespace {

// Numbers 0 to 69 resolve inside the game's own folder, 70 to 99 in the shared folder whatever the
// game is, and anything else gives an empty name. The rows stand on both sides of each limit: 69
// and 70, 99 and 100, 0 and -1. The number is padded to three digits, so 5 becomes 005.
TEST(SfxFileName, FollowsTheNumberRanges) {
    struct Row {
        int game;
        int number;
        const char* file;
    };
    const Row rows[] = {
        {518, 0, "518/sfx/000.wav"},  {518, 5, "518/sfx/005.wav"},  {518, 9, "518/sfx/009.wav"},
        {518, 10, "518/sfx/010.wav"}, {518, 47, "518/sfx/047.wav"}, {518, 69, "518/sfx/069.wav"},
        {518, 70, "common/070.wav"},  {518, 80, "common/080.wav"},  {7, 99, "common/099.wav"},
        {7, 3, "7/sfx/003.wav"},      {518, 100, ""},               {518, 150, ""},
        {518, -1, ""},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(kelp::SfxFileName(row.game, row.number).ToNarrow(), row.file) << row.game << " " << row.number;
    }
    EXPECT_EQ(kelp::TuneFileName(518, String("title")).ToNarrow(), "518/sfx/title.ogg");
}

// The successor of 31 is 0, so a caller can feed each result back in without a range check of its
// own.
TEST(SfxChannel, CyclesThroughThe32Channels) {
    EXPECT_EQ(kelp::NextSfxChannel(0), 1);
    EXPECT_EQ(kelp::NextSfxChannel(30), 31);
    EXPECT_EQ(kelp::NextSfxChannel(31), 0);
}

class SoundTest : public KelpWorldTest {
 protected:
    // The base SetUp must run first because it creates the device checked here. A failed ASSERT in
    // SetUp makes gtest skip the test body. Both volume settings start at 7, which is the factor
    // 0.7 in the gains expected below.
    void SetUp() override {
        KelpWorldTest::SetUp();
        ASSERT_TRUE(vo_audio_device);
        // Without a device nothing loads, and every check below would read empty slots.
        ASSERT_NE(vo_audio_device->m_alcContext, nullptr) << "OpenAL Soft's null backend did not open";
        vo_kelp_KELP_GameNum = 518;
        vo_kelp_KELP_Set[kSetSfxVolume] = 7;
        vo_kelp_KELP_Set[kSetMusicVolume] = 7;
    }
    // A mono 16-bit effect of about two seconds, so it is still playing while a test runs.
    void WriteEffect(const std::string& file) {
        wavfix::WavShape shape;
        // 88200 is 2 seconds times 22050 samples times 2 bytes per sample.
        shape.data = wavfix::Ramp(2 * 22050 * 2);
        host->WriteData(file, wavfix::Build(shape));
    }
    // One channel at 22050 Hz with 44100 samples, so two seconds. The path matches what
    // TuneFileName builds for game 518, the game number that SetUp selects.
    void WriteTune(const std::string& name) {
        host->WriteData("518/sfx/" + name + ".ogg", oggfix::EncodeTone(1, 22050, 22050 * 2));
    }
    static const gxtkChannel& Channel(int c) { return vo_audio_device->m_channels[c]; }
    static float SourceFloat(int c, ALenum what) {
        // OpenAL leaves the output untouched when a query fails. Starting from -1, which is no
        // legal pitch or gain, turns a failed query into a failed comparison.
        float v = -1;
        alGetSourcef(Channel(c).m_source, what, &v);
        return v;
    }
    // Gives null for an empty slot. The tests compare the pointer with a channel's sample, which
    // proves that the channel holds that very object.
    static gxtkSample* SampleOf(int slot) { return vo_kelp_KELP_SFX[slot] ? vo_kelp_KELP_SFX[slot]->m_sample : nullptr; }
};

// The second argument picks the file: -1 means the slot's own number, any other value names a
// different one. Slot 20 is therefore filled from 047.wav, while slot 5 reads 005.wav.
TEST_F(SoundTest, LoadSfxReadsTheNumberedFiles) {
    WriteEffect("518/sfx/005.wav");
    WriteEffect("518/sfx/047.wav");
    WriteEffect("common/080.wav");
    WriteEffect("518/sfx/150.wav");  // present, but no number above 99 has a file name

    vo_kelp_LoadSFX(5, -1);
    vo_kelp_LoadSFX(20, 47);
    vo_kelp_LoadSFX(80, -1);
    vo_kelp_LoadSFX(3, 150);
    vo_kelp_LoadSFX(6, -1);  // missing file
    EXPECT_TRUE(vo_kelp_KELP_SFX[5]);
    EXPECT_TRUE(vo_kelp_KELP_SFX[20]);
    EXPECT_TRUE(vo_kelp_KELP_SFX[80]);
    EXPECT_FALSE(vo_kelp_KELP_SFX[3]);
    EXPECT_FALSE(vo_kelp_KELP_SFX[6]);

    vo_kelp_LoadSFX(5, 6);  // a failed load empties the slot
    EXPECT_FALSE(vo_kelp_KELP_SFX[5]);
    // No check follows these two calls; the test passes as long as they return normally.
    vo_kelp_LoadSFX(100, -1);  // no such slot: nothing happens
    vo_kelp_LoadSFX(-1, 5);
}

// Two different samples are loaded so that a channel's sample pointer tells which play used it
// last.
TEST_F(SoundTest, EffectsTakeConsecutiveChannelsAndThe33rdReusesTheFirst) {
    WriteEffect("518/sfx/001.wav");
    WriteEffect("518/sfx/002.wav");
    vo_kelp_LoadSFX(1, -1);
    vo_kelp_LoadSFX(2, -1);

    vo_kelp_PlaySFX(1);
    // LChan holds the channel the latest effect took. The later expectations are relative to this
    // value, modulo 32, so they hold wherever the rotation starts.
    const int first = vo_kelp_KELP_LChan;
    vo_kelp_PlaySFX(2);
    EXPECT_EQ(vo_kelp_KELP_LChan, (first + 1) % 32);
    EXPECT_EQ(Channel(first).m_sample.get(), SampleOf(1));
    EXPECT_EQ(Channel((first + 1) % 32).m_sample.get(), SampleOf(2));
    EXPECT_EQ(vo_audio_ChannelState(first), kChannelPlaying);

    // Thirty more plays after the first two make 32. They use slot 1, so the first channel still
    // holds sample 1 until the next play replaces it with sample 2, which makes the reuse visible.
    for (int i = 3; i <= 32; ++i) vo_kelp_PlaySFX(1);
    EXPECT_EQ(vo_audio_ChannelState((first + 31) % 32), kChannelPlaying);  // all 32 in use
    EXPECT_EQ(Channel(first).m_sample.get(), SampleOf(1));
    vo_kelp_PlaySFX(2);  // the 33rd
    EXPECT_EQ(vo_kelp_KELP_LChan, first);
    EXPECT_EQ(Channel(first).m_sample.get(), SampleOf(2));
    EXPECT_EQ(Channel(first).m_flags, 0);  // effects never loop
    // After 33 effects the music channel is still stopped: the rotation does not pass through it.
    EXPECT_EQ(Channel(gxtkAudio::kMusicChannel).m_state, kChannelStopped);
}

TEST_F(SoundTest, PitchVolumeAndPanReachTheChannel) {
    WriteEffect("518/sfx/005.wav");
    WriteEffect("common/095.wav");
    vo_kelp_LoadSFX(5, -1);
    vo_kelp_LoadSFX(95, -1);

    // Slot 95: rate 1, yet the generator still advances by one draw.
    const uint32_t seed = static_cast<uint32_t>(vo_random_Seed);
    // A rate of -1 asks for the slot's default pitch, which is a fixed 1 for slot 95. The seed is
    // read before this call because the call advances it.
    vo_kelp_PlaySFX(95, -1, 0.5f, 0);
    // The generator multiplies and adds modulo 2 to the 32nd. Unsigned arithmetic gives that
    // wraparound by definition, which is why the seed is cast.
    EXPECT_EQ(static_cast<uint32_t>(vo_random_Seed), seed * 1664525u + 1013904223u);
    int c = vo_kelp_KELP_LChan;
    EXPECT_FLOAT_EQ(SourceFloat(c, AL_PITCH), 1);
    // Gain is volume times setting times 0.1, here 0.5 * 7 * 0.1 = 0.35.
    EXPECT_FLOAT_EQ(SourceFloat(c, AL_GAIN), 0.5f * 7 * 0.1f);

    // Slot 5: a random pitch from that same draw.
    const uint32_t next = static_cast<uint32_t>(vo_random_Seed) * 1664525u + 1013904223u;
    vo_kelp_PlaySFX(5);
    c = vo_kelp_KELP_LChan;
    // The upper 24 bits of the draw are divided by 2 to the 24th, giving a fraction from 0 to just
    // under 1. The pitch therefore lies between 0.7 and 1.3.
    EXPECT_FLOAT_EQ(SourceFloat(c, AL_PITCH), 0.7f + 0.6f * static_cast<float>(next >> 8) / 16777216.0f);
    EXPECT_FLOAT_EQ(SourceFloat(c, AL_GAIN), 0.99f * 7 * 0.1f);

    struct Row {
        float rate, volume, pan;
        float pitch, gain, x;
    };
    // Rate is limited to 0.4 to 3, volume to 0 to 0.99 and pan to -1 to 1. In the first row volume
    // 2 becomes 0.99, and the setting of 7 makes the gain 0.693. The sine of the limited pan
    // becomes the source's x position.
    const Row rows[] = {
        {0.1f, 2, 5, 0.4f, 0.99f * 0.7f, 0.841471f},   // everything clamped; pan 1 = sin(1)
        {9, -1, -3, 3, 0, -0.841471f},
        {1.5f, 0.25f, 0, 1.5f, 0.25f * 0.7f, 0},
    };
    for (const Row& row : rows) {
        vo_kelp_PlaySFX(5, row.rate, row.volume, row.pan);
        // Each play moves to another channel, so the index has to be read again before the source
        // is queried.
        c = vo_kelp_KELP_LChan;
        EXPECT_FLOAT_EQ(SourceFloat(c, AL_PITCH), row.pitch);
        EXPECT_NEAR(SourceFloat(c, AL_GAIN), row.gain, 1e-6f);
        float pos[3] = {};
        alGetSourcefv(Channel(c).m_source, AL_POSITION, pos);
        EXPECT_NEAR(pos[0], row.x, 1e-5f);
    }
}

// The limit of 0 to 10 is written back into the setting itself, and this happens before an empty
// slot ends the call: 14 is stored as 10 although nothing sounds.
TEST_F(SoundTest, EffectVolumeSettingIsClampedInPlaceEvenForAnEmptySlot) {
    const int rows[][2] = {{14, 10}, {10, 10}, {-3, 0}, {4, 4}};
    for (const auto& row : rows) {
        vo_kelp_KELP_Set[kSetSfxVolume] = row[0];
        vo_kelp_PlaySFX(42);  // nothing loaded there
        EXPECT_EQ(vo_kelp_KELP_Set[kSetSfxVolume], row[1]);
    }
    EXPECT_EQ(vo_kelp_KELP_LChan, 0);  // no channel was used

    WriteEffect("518/sfx/001.wav");
    vo_kelp_LoadSFX(1, -1);
    vo_kelp_KELP_Set[kSetSfxVolume] = 14;
    vo_kelp_PlaySFX(1, 1, 0.5f, 0);
    EXPECT_EQ(vo_kelp_KELP_Set[kSetSfxVolume], 10);
    // 0.5 * 10 * 0.1 = 0.5. An unlimited setting of 14 would have given 0.7.
    EXPECT_FLOAT_EQ(SourceFloat(vo_kelp_KELP_LChan, AL_GAIN), 0.5f);
}

// The name "-1" stands for the last tune once there is one, and the replay does not overwrite the
// remembered name.
TEST_F(SoundTest, TuneMinusOneReplaysTheLastTune) {
    WriteTune("title");
    vo_kelp_PlayTune(String("title"), 1);
    EXPECT_EQ(vo_kelp_KELP_LastTune.ToNarrow(), "title");
    EXPECT_EQ(vo_kelp_KELP_MusicPlaying, kMusicOn);
    EXPECT_EQ(vo_audio_MusicState(), kChannelPlaying);
    EXPECT_EQ(Channel(gxtkAudio::kMusicChannel).m_flags, 1);  // looping

    vo_kelp_StopTune();
    EXPECT_EQ(vo_kelp_KELP_MusicPlaying, kMusicNone);
    EXPECT_EQ(vo_audio_MusicState(), kChannelStopped);

    vo_kelp_PlayTune(String("-1"), 0);  // "-1.ogg" does not exist: only the replay plays
    EXPECT_EQ(vo_audio_MusicState(), kChannelPlaying);
    EXPECT_EQ(vo_kelp_KELP_LastTune.ToNarrow(), "title");
    // The replay was asked for without looping, so the flag comes from the new call and not from
    // the first play.
    EXPECT_EQ(Channel(gxtkAudio::kMusicChannel).m_flags, 0);

    vo_kelp_PlayTune(String(""), 1);  // an empty name changes nothing
    EXPECT_EQ(vo_audio_MusicState(), kChannelPlaying);
    EXPECT_EQ(vo_kelp_KELP_LastTune.ToNarrow(), "title");
}

// MusicPlaying records that a tune was requested, while MusicState reports the channel. Without a
// file the two disagree, so neither can replace the other.
TEST_F(SoundTest, TuneWithoutAFileStillCountsAsPlaying) {
    vo_kelp_PlayTune(String("-1"), 1);  // no last tune yet: the name is taken as it is
    EXPECT_EQ(vo_kelp_KELP_LastTune.ToNarrow(), "-1");
    EXPECT_EQ(vo_kelp_KELP_MusicPlaying, kMusicOn);
    EXPECT_EQ(vo_audio_MusicState(), kChannelStopped);
}

TEST_F(SoundTest, PauseAndResumeFollowTheMusicState) {
    vo_kelp_PauseTune();  // nothing playing: nothing happens
    EXPECT_EQ(vo_kelp_KELP_MusicPlaying, kMusicNone);
    vo_kelp_ResumeTune();
    EXPECT_EQ(vo_kelp_KELP_MusicPlaying, kMusicNone);

    WriteTune("title");
    vo_kelp_PlayTune(String("title"), 1);
    vo_kelp_ResumeTune();  // not paused: nothing happens
    EXPECT_EQ(vo_kelp_KELP_MusicPlaying, kMusicOn);
    vo_kelp_PauseTune();
    EXPECT_EQ(vo_kelp_KELP_MusicPlaying, kMusicPaused);
    EXPECT_EQ(vo_audio_MusicState(), kChannelPaused);
    ALint offsetPaused = 0;
    // The position is read while the channel is paused, so it cannot move before the resume.
    alGetSourcei(Channel(gxtkAudio::kMusicChannel).m_source, AL_SAMPLE_OFFSET, &offsetPaused);
    vo_kelp_ResumeTune();
    EXPECT_EQ(vo_kelp_KELP_MusicPlaying, kMusicOn);
    EXPECT_EQ(vo_audio_MusicState(), kChannelPlaying);
    ALint offsetResumed = 0;
    alGetSourcei(Channel(gxtkAudio::kMusicChannel).m_source, AL_SAMPLE_OFFSET, &offsetResumed);
    // At least, rather than equal, because the mixer may already have advanced between the resume
    // and the query.
    EXPECT_GE(offsetResumed, offsetPaused);  // resumed where it stopped, not restarted
    EXPECT_EQ(Channel(gxtkAudio::kMusicChannel).m_sample.get() != nullptr, true);
}

// The settings take effect on the next update, without restarting the tune. Music gain is the
// setting times 0.0999, so 5 gives 0.4995 and the limit of 10 gives 0.999.
TEST_F(SoundTest, WorldUpdateAppliesTheVolumeSettings) {
    WriteTune("title");
    vo_kelp_PlayTune(String("title"), 1);
    const int rows[][3] = {{5, 3, 5}, {14, 14, 10}, {-2, -2, 0}};  // music, effects, clamped
    for (const auto& row : rows) {
        vo_kelp_KELP_Set[kSetMusicVolume] = row[0];
        vo_kelp_KELP_Set[kSetSfxVolume] = row[1];
        Step();
        EXPECT_EQ(vo_kelp_KELP_Set[kSetMusicVolume], row[2]);
        // The effects setting is limited separately: 3 stays 3 beside a music setting of 5, 14
        // becomes 10 and -2 becomes 0.
        EXPECT_EQ(vo_kelp_KELP_Set[kSetSfxVolume], row[1] < 0 ? 0 : (row[1] > 10 ? 10 : row[1]));
        EXPECT_NEAR(SourceFloat(gxtkAudio::kMusicChannel, AL_GAIN), row[2] * 0.0999f, 1e-6f);
    }
}

}  // namespace
