// The audio device on the real OpenAL Soft, each scenario in its own process: what the
// wave-file backend records (tone, pitch, pause, pan), source sharing when OpenAL runs
// out, suspend and resume, music, deferred buffer deletion, and running without any
// output device.
#include <gtest/gtest.h>

#include <fcntl.h>

#include "tests/audio/audio_child.h"
#include "tests/audio/ogg_fixture.h"

using namespace audiotest;

namespace {

constexpr int kOutRate = 44100;

class AudioDeviceTest : public ::testing::Test {
 protected:
    void SetUp() override {
        dir = MakeScratchDir();
        ASSERT_FALSE(dir.empty());
        output = dir + "/out.wav";
    }
    void TearDown() override { std::system(("rm -rf '" + dir + "'").c_str()); }

    // Starts the host and the device inside the child.
    gxtkAudio* OpenDevice() {
        host = new SoundHost;
        auto* audio = new gxtkAudio;
        vo_audio_SetAudioDevice(audio);
        return audio;
    }
    std::string Fixture(const std::string& name, const std::vector<unsigned char>& bytes) {
        const std::string path = dir + "/" + name;
        WriteFile(path, bytes);
        return path;
    }
    ALint SourceState(gxtkAudio* audio, int channel) {
        ALint state = 0;
        alGetSourcei(audio->m_channels[channel].m_source, AL_SOURCE_STATE, &state);
        return state;
    }

    std::string dir, output;
    SoundHost* host = nullptr;  // lives until the child exits
};

TEST_F(AudioDeviceTest, PlayedToneIsHeardAtItsLengthAndPitch) {
    const std::string tone = Fixture("tone.wav", ToneWav(440, 0.3));
    RunWithOpenAL(dir, WaveConfig(output), [&] {
        gxtkAudio* audio = OpenDevice();
        c_Sound* sound = vo_audio_LoadSound(String(tone.c_str()));
        ASSERT_NE(sound, nullptr);
        Hold(0.05);
        vo_audio_PlaySound(sound, 0, 0);
        EXPECT_EQ(audio->ChannelState(0), kChannelPlaying);
        ASSERT_TRUE(WaitFor([&] { return audio->ChannelState(0) == kChannelStopped; }));
        Hold(0.1);
        vo_audio_SetChannelRate(0, 0.5f);  // an octave down, twice as long
        vo_audio_PlaySound(sound, 0, 0);
        ASSERT_TRUE(WaitFor([&] { return audio->ChannelState(0) == kChannelStopped; }));
        Hold(0.05);
        CloseAudioDevice(audio);
    });
    Output out = ReadOutput(output);
    ASSERT_EQ(out.rate, kOutRate);
    auto runs = LoudRuns(out);
    ASSERT_EQ(runs.size(), 2u);
    const auto [a0, a1] = runs[0];
    const auto [b0, b1] = runs[1];
    EXPECT_NEAR(a1 - a0, 0.3 * kOutRate, 0.02 * kOutRate);
    EXPECT_NEAR(b1 - b0, 0.6 * kOutRate, 0.02 * kOutRate);
    EXPECT_NEAR(Pitch(out.left, a0, a1, kOutRate), 440, 10);
    EXPECT_NEAR(Pitch(out.left, b0, b1, kOutRate), 220, 6);
    // Straight ahead: both speakers get the same signal.
    EXPECT_NEAR(Rms(out.left, a0, a1), Rms(out.right, a0, a1), 0.01);
    EXPECT_GT(Rms(out.left, a0, a1), 0.1);
}

TEST_F(AudioDeviceTest, PausedChannelIsSilentUntilResumed) {
    const std::string tone = Fixture("tone.wav", ToneWav(440, 0.1));
    RunWithOpenAL(dir, WaveConfig(output), [&] {
        gxtkAudio* audio = OpenDevice();
        c_Sound* sound = vo_audio_LoadSound(String(tone.c_str()));
        ASSERT_NE(sound, nullptr);
        vo_audio_PlaySound(sound, 4, 1);  // looping
        Hold(0.2);
        audio->PauseChannel(4);
        EXPECT_EQ(audio->ChannelState(4), kChannelPaused);
        EXPECT_EQ(SourceState(audio, 4), AL_PAUSED);
        ALint pausedAt = -1, resumedFrom = -2;
        alGetSourcei(audio->m_channels[4].m_source, AL_SAMPLE_OFFSET, &pausedAt);
        Hold(0.4);
        // A paused source keeps its place: nothing of the tone is mixed while it waits.
        alGetSourcei(audio->m_channels[4].m_source, AL_SAMPLE_OFFSET, &resumedFrom);
        EXPECT_EQ(resumedFrom, pausedAt);
        audio->ResumeChannel(4);
        EXPECT_EQ(audio->ChannelState(4), kChannelPlaying);
        Hold(0.2);
        audio->StopChannel(4);
        EXPECT_EQ(audio->ChannelState(4), kChannelStopped);

        // Pausing a one-shot that has already ended pauses nothing.
        vo_audio_PlaySound(sound, 5, 0);
        ASSERT_TRUE(WaitFor([&] { return SourceState(audio, 5) == AL_STOPPED; }));
        audio->PauseChannel(5);
        EXPECT_EQ(audio->ChannelState(5), kChannelStopped);
        CloseAudioDevice(audio);
    });
    Output out = ReadOutput(output);
    auto runs = LoudRuns(out);
    ASSERT_GE(runs.size(), 2u);
    // The pause leaves a silent gap at least as long as most of its 0.4 s between two
    // stretches of tone. It is longer when the machine is slow to run this process, so
    // only the lower bound is checked.
    const int gap = runs[1].first - runs[0].second;
    EXPECT_GT(gap, int(0.3 * kOutRate));
    EXPECT_GT(runs[0].second - runs[0].first, int(0.1 * kOutRate));
    EXPECT_GT(runs[1].second - runs[1].first, int(0.1 * kOutRate));
}

TEST_F(AudioDeviceTest, PanInRadiansMovesTheSound) {
    const std::string tone = Fixture("tone.wav", ToneWav(440, 0.2));
    RunWithOpenAL(dir, WaveConfig(output), [&] {
        gxtkAudio* audio = OpenDevice();
        c_Sound* sound = vo_audio_LoadSound(String(tone.c_str()));
        ASSERT_NE(sound, nullptr);
        vo_audio_SetChannelPan(0, 1.5708f);  // before anything plays: creates the source
        ALfloat x = 0, y = 0, z = 0;
        alGetSource3f(audio->m_channels[0].m_source, AL_POSITION, &x, &y, &z);
        EXPECT_NEAR(x, 1, 1e-4);
        EXPECT_NEAR(y, 0, 1e-6);
        EXPECT_NEAR(z, 0, 1e-4);
        vo_audio_PlaySound(sound, 0, 0);
        ASSERT_TRUE(WaitFor([&] { return audio->ChannelState(0) == kChannelStopped; }));
        Hold(0.1);
        vo_audio_SetChannelPan(0, -1.5708f);
        vo_audio_PlaySound(sound, 0, 0);
        ASSERT_TRUE(WaitFor([&] { return audio->ChannelState(0) == kChannelStopped; }));
        vo_audio_SetChannelPan(1, 0);
        alGetSource3f(audio->m_channels[1].m_source, AL_POSITION, &x, &y, &z);
        EXPECT_NEAR(z, -1, 1e-6);
        Hold(0.05);
        CloseAudioDevice(audio);
    });
    Output out = ReadOutput(output);
    auto runs = LoudRuns(out);
    ASSERT_EQ(runs.size(), 2u);
    const auto [r0, r1] = runs[0];
    const auto [l0, l1] = runs[1];
    EXPECT_GT(Rms(out.right, r0, r1), 10 * Rms(out.left, r0, r1));
    EXPECT_GT(Rms(out.left, l0, l1), 10 * Rms(out.right, l0, l1));
}

// With four sources, channel 32 holds one from the start and three channels get the
// rest; a fifth channel takes the source of the first channel that has finished, and
// never the music channel's, even when the music has finished too.
TEST_F(AudioDeviceTest, NewChannelTakesTheSourceOfAFinishedOne) {
    const std::string shortTone = Fixture("short.wav", ToneWav(440, 0.05));
    const std::string longTone = Fixture("long.wav", ToneWav(440, 0.2));
    RunWithOpenAL(dir, WaveConfig(output, 4), [&] {
        gxtkAudio* audio = OpenDevice();
        const ALuint music = audio->m_channels[32].m_source;
        ASSERT_NE(music, 0u);
        c_Sound* blip = vo_audio_LoadSound(String(shortTone.c_str()));
        c_Sound* loop = vo_audio_LoadSound(String(longTone.c_str()));
        ASSERT_TRUE(blip && loop);

        vo_audio_PlaySound(loop, 0, 1);
        vo_audio_PlaySound(blip, 1, 0);
        vo_audio_PlaySound(loop, 2, 1);
        const ALuint blipSource = audio->m_channels[1].m_source;
        ASSERT_NE(blipSource, 0u);
        EXPECT_NE(audio->m_channels[2].m_source, 0u);
        ASSERT_TRUE(WaitFor([&] { return audio->ChannelState(1) == kChannelStopped; }));

        EXPECT_EQ(audio->PlaySample(loop->m_sample, 3, 1), 0);
        EXPECT_EQ(audio->m_channels[3].m_source, blipSource);
        EXPECT_EQ(audio->m_channels[1].m_source, 0u);
        EXPECT_EQ(audio->ChannelState(3), kChannelPlaying);

        // Music that has ended still keeps its source; nobody else has finished.
        ASSERT_EQ(audio->PlayMusic(String(shortTone.c_str()), 0), 0);
        ASSERT_TRUE(WaitFor([&] { return audio->MusicState() == kChannelStopped; }));
        EXPECT_EQ(audio->PlaySample(blip->m_sample, 4, 0), -1);
        EXPECT_EQ(audio->m_channels[4].m_source, 0u);
        EXPECT_EQ(audio->m_channels[32].m_source, music);
        // The setters on a channel without a source change nothing and do not fail.
        audio->SetVolume(4, 0.5f);
        EXPECT_EQ(audio->m_channels[4].m_source, 0u);
        CloseAudioDevice(audio);
    });
}

TEST_F(AudioDeviceTest, SuspendPausesExactlyThePlayingChannels) {
    const std::string tone = Fixture("tone.wav", ToneWav(440, 0.05));
    RunWithOpenAL(dir, WaveConfig(output), [&] {
        gxtkAudio* audio = OpenDevice();
        c_Sound* sound = vo_audio_LoadSound(String(tone.c_str()));
        ASSERT_NE(sound, nullptr);
        vo_audio_PlaySound(sound, 0, 1);  // playing
        vo_audio_PlaySound(sound, 1, 1);
        audio->PauseChannel(1);           // paused by the game
        vo_audio_PlaySound(sound, 2, 0);  // a one-shot that ends
        ASSERT_TRUE(WaitFor([&] { return SourceState(audio, 2) == AL_STOPPED; }));
        ASSERT_EQ(vo_audio_PlayMusic(String(tone.c_str()), 1), 0);

        audio->Suspend();
        EXPECT_EQ(SourceState(audio, 0), AL_PAUSED);
        EXPECT_EQ(SourceState(audio, 32), AL_PAUSED);
        EXPECT_EQ(audio->ChannelState(0), kChannelPlaying);  // the state stays "playing"
        EXPECT_EQ(audio->MusicState(), kChannelPlaying);
        EXPECT_EQ(SourceState(audio, 1), AL_PAUSED);
        EXPECT_EQ(SourceState(audio, 2), AL_STOPPED);

        audio->Resume();
        EXPECT_EQ(SourceState(audio, 0), AL_PLAYING);
        EXPECT_EQ(SourceState(audio, 32), AL_PLAYING);
        EXPECT_EQ(SourceState(audio, 1), AL_PAUSED);  // the game's pause holds
        EXPECT_EQ(audio->ChannelState(1), kChannelPaused);
        EXPECT_EQ(SourceState(audio, 2), AL_STOPPED);
        EXPECT_EQ(audio->ChannelState(2), kChannelStopped);
        CloseAudioDevice(audio);
    });
}

TEST_F(AudioDeviceTest, MusicAndSoundFiles) {
    const std::string ogg = Fixture("tune.ogg", oggfix::EncodeTone(2, 22050, 10000));
    const std::string wav = Fixture("JUMP.WAV", ToneWav(440, 0.05));
    const std::string mp3 = Fixture("jump.mp3", ToneWav(440, 0.05));  // WAV bytes, wrong name
    const std::string cmyk = Fixture("deep.wav", [] {
        wavfix::WavShape s;
        s.bits = 24;
        s.data = wavfix::Ramp(300);
        return wavfix::Build(s);
    }());
    RunWithOpenAL(dir, WaveConfig(output), [&] {
        gxtkAudio* audio = OpenDevice();
        EXPECT_NE(vo_audio_LoadSound(String(wav.c_str())), nullptr);
        EXPECT_EQ(vo_audio_LoadSound(String(mp3.c_str())), nullptr);
        EXPECT_EQ(vo_audio_LoadSound(String(cmyk.c_str())), nullptr);  // OpenAL has no 24-bit format
        EXPECT_EQ(vo_audio_LoadSound(String((dir + "/missing.wav").c_str())), nullptr);
        vo_audio_PlaySound(nullptr, 0, 0);
        vo_audio_PlaySound((new c_Sound)->m_new2(), 0, 0);
        EXPECT_EQ(audio->ChannelState(0), kChannelStopped);

        ASSERT_EQ(vo_audio_PlayMusic(String(ogg.c_str()), 1), 0);
        EXPECT_EQ(vo_audio_MusicState(), kChannelPlaying);
        ALint buffer = 0, size = 0;
        alGetSourcei(audio->m_channels[32].m_source, AL_BUFFER, &buffer);
        alGetBufferi(ALuint(buffer), AL_SIZE, &size);
        EXPECT_EQ(size, 10000 * 2 * 2);
        vo_audio_PauseMusic();
        EXPECT_EQ(vo_audio_MusicState(), kChannelPaused);
        vo_audio_ResumeMusic();
        EXPECT_EQ(vo_audio_MusicState(), kChannelPlaying);

        // A missing tune stops the old one and reports failure.
        EXPECT_EQ(vo_audio_PlayMusic(String((dir + "/missing.ogg").c_str()), 0), -1);
        EXPECT_EQ(vo_audio_MusicState(), kChannelStopped);
        EXPECT_EQ(SourceState(audio, 32), AL_STOPPED);
        CloseAudioDevice(audio);
    });
}

// A tune prepared ahead of time: decoded over several steps, then played (and played
// again) from the same sample without decoding; another path, or one that does not
// decode, is loaded the ordinary way.
TEST_F(AudioDeviceTest, PreparedMusicPlaysWithoutDecodingAgain) {
    const int frames = 4 * gxtkAudio::kPrepareSliceFrames + 100;
    const std::string ogg = Fixture("tune.ogg", oggfix::EncodeTone(2, 22050, frames));
    const std::string other = Fixture("other.ogg", oggfix::EncodeTone(1, 22050, 2000));
    RunWithOpenAL(dir, WaveConfig(output), [&] {
        gxtkAudio* audio = OpenDevice();
        const String tune(ogg.c_str());
        vo_audio_PrepareMusic(tune);
        EXPECT_FALSE(audio->MusicPrepared(tune));
        int steps = 0;
        while (vo_audio_PrepareMusicStep()) ++steps;
        // Four slices of decoding (a slice may run up to one packet over), then one
        // step per chunk buffer.
        const int chunks = (frames + gxtkAudio::kMusicChunkFrames - 1) / gxtkAudio::kMusicChunkFrames;
        EXPECT_GE(steps, 3 + chunks);
        EXPECT_LE(steps, 4 + chunks);
        ASSERT_TRUE(audio->MusicPrepared(tune));
        gxtkSample* prepared = audio->m_prepared;
        ASSERT_EQ(int(prepared->m_chunks.size()), chunks);
        ALint bytes = 0;
        for (ALuint chunk : prepared->m_chunks) {
            ALint size = 0;
            alGetBufferi(chunk, AL_SIZE, &size);
            bytes += size;
        }
        EXPECT_EQ(bytes, frames * 2 * 2);

        for (int round = 0; round < 2; ++round) {
            ASSERT_EQ(vo_audio_PlayMusic(tune, 1), 0);
            EXPECT_EQ(audio->m_channels[32].m_sample.get(), prepared);
            EXPECT_EQ(vo_audio_MusicState(), kChannelPlaying);
            vo_audio_StopMusic();
        }
        ASSERT_EQ(vo_audio_PlayMusic(String(other.c_str()), 0), 0);
        EXPECT_NE(audio->m_channels[32].m_sample.get(), prepared);
        EXPECT_TRUE(audio->MusicPrepared(tune));  // still there for the next game

        // Playing before the preparation is done finishes it on the spot.
        vo_audio_PrepareMusic(String(other.c_str()));
        ASSERT_EQ(vo_audio_PlayMusic(String(other.c_str()), 0), 0);
        EXPECT_TRUE(audio->MusicPrepared(String(other.c_str())));
        EXPECT_EQ(audio->m_channels[32].m_sample.get(), audio->m_prepared.get());
        EXPECT_FALSE(audio->MusicPrepared(tune));  // replaced

        // Nothing to prepare: the step has no work, and playing fails as before.
        vo_audio_PrepareMusic(String((dir + "/missing.ogg").c_str()));
        EXPECT_FALSE(vo_audio_PrepareMusicStep());
        EXPECT_EQ(vo_audio_PlayMusic(String((dir + "/missing.ogg").c_str()), 0), -1);
        CloseAudioDevice(audio);
    });
}

// A tune prepared in chunk buffers plays through OpenAL exactly the samples of the same
// tune in one buffer, loops from its last chunk to its first without a gap, and
// pauses, resumes and suspends like any channel. The chunks are made small so a short
// tune spans several.
TEST_F(AudioDeviceTest, ChunkedMusicPlaysAndLoopsLikeOneBuffer) {
    constexpr int kTuneFrames = 10500;  // two full chunks of 4000 frames and a part
    constexpr int kChunk = 4000;
    std::vector<float> tune(kTuneFrames);
    wavfix::WavShape shape;
    shape.rate = kOutRate;  // no resampling: the mixer's output follows the samples
    for (int i = 0; i < kTuneFrames; ++i) {
        // Loud throughout (no run is split), and no two stretches alike.
        const int v = int(std::lround(32767 * (0.45 + 0.3 * std::sin(2 * M_PI * i / 97.0) + 0.1 * std::sin(i * 0.013))));
        tune[size_t(i)] = float(v) / 32768.0f;
        wavfix::Put16(shape.data, uint32_t(v) & 0xffff);
    }
    const std::string path = Fixture("tune.wav", wavfix::Build(shape));
    RunWithOpenAL(dir, WaveConfig(output), [&] {
        gxtkAudio* audio = OpenDevice();
        audio->m_musicChunkFrames = kChunk;
        const String name(path.c_str());
        vo_audio_PrepareMusic(name);
        while (vo_audio_PrepareMusicStep()) {
        }
        ASSERT_TRUE(audio->MusicPrepared(name));
        ASSERT_EQ(audio->m_prepared->m_chunks.size(), 3u);

        ASSERT_EQ(vo_audio_PlayMusic(name, 1), 0);  // chunked, about four rounds
        Hold(1.0);
        vo_audio_StopMusic();
        Hold(0.2);

        gxtkSample* whole = audio->LoadSample(name);  // the same tune in one buffer
        ASSERT_NE(whole, nullptr);
        ASSERT_EQ(audio->PlaySample(whole, 32, 1), 0);
        Hold(1.0);
        vo_audio_StopMusic();
        Hold(0.2);

        // The chunked tune again, through pause, resume, suspend and resume.
        ASSERT_EQ(vo_audio_PlayMusic(name, 1), 0);
        EXPECT_EQ(audio->m_channels[32].m_sample.get(), audio->m_prepared.get());
        Hold(0.05);
        vo_audio_PauseMusic();
        EXPECT_EQ(vo_audio_MusicState(), kChannelPaused);
        EXPECT_EQ(SourceState(audio, 32), AL_PAUSED);
        vo_audio_ResumeMusic();
        EXPECT_EQ(vo_audio_MusicState(), kChannelPlaying);
        audio->Suspend();
        EXPECT_EQ(SourceState(audio, 32), AL_PAUSED);
        EXPECT_EQ(vo_audio_MusicState(), kChannelPlaying);
        audio->Resume();
        EXPECT_EQ(SourceState(audio, 32), AL_PLAYING);
        Hold(0.05);
        vo_audio_StopMusic();
        Hold(0.1);
        CloseAudioDevice(audio);
    });
    Output out = ReadOutput(output);
    ASSERT_EQ(out.rate, kOutRate);
    const auto runs = LoudRuns(out);
    ASSERT_GE(runs.size(), 3u);
    // The chunked tune, then the one buffer; the paused and resumed one is not judged.
    std::vector<double> gains;
    for (const auto& [first, last] : {runs[0], runs[1]}) {
        SCOPED_TRACE(testing::Message() << "run at frame " << first);
        // Starting and stopping may ramp the gain: judge the middle of the run, placed
        // against the tune where the mixer's start put it.
        const int from = first + 256, to = last - 256;
        ASSERT_GT(to - from, 2 * kTuneFrames);
        int shift = 0;
        double best = 1e30;
        for (int s = 0; s < kTuneFrames; s += 1) {
            double err = 0;
            for (int i = 0; i < 400 && err < best; ++i) {
                const double d = out.left[size_t(from + i)] - 0.6 * tune[size_t((from + i - first + s) % kTuneFrames)];
                err += d * d;
            }
            if (err < best) best = err, shift = s;
        }
        // The centred mono source reaches each speaker at one gain (the mixer's panning
        // law decides it); find it once, and the same for both runs.
        const int at = from - first + shift;
        const double gain = out.left[size_t(from)] / tune[size_t(at % kTuneFrames)];
        EXPECT_GT(gain, 0.3);
        gains.push_back(gain);
        int bad = 0;
        for (int i = from; i < to; ++i) {
            const double want = gain * tune[size_t((i - first + shift) % kTuneFrames)];
            if (std::fabs(out.left[size_t(i)] - want) > 2e-3 || std::fabs(out.right[size_t(i)] - want) > 2e-3) ++bad;
        }
        EXPECT_EQ(bad, 0) << "frames off the tune (a gap or a jump at a chunk or loop boundary)";
    }
    ASSERT_EQ(gains.size(), 2u);
    EXPECT_NEAR(gains[0], gains[1], 1e-4);
}

TEST_F(AudioDeviceTest, DiscardedBufferWaitsUntilItsChannelStops) {
    const std::string tone = Fixture("tone.wav", ToneWav(440, 0.05));
    RunWithOpenAL(dir, WaveConfig(output), [&] {
        gxtkAudio* audio = OpenDevice();
        c_Sound* keep = vo_audio_LoadSound(String(tone.c_str()));
        c_Sound* gone = vo_audio_LoadSound(String(tone.c_str()));
        ASSERT_TRUE(keep && gone);
        static gc_root<c_Sound> keepRoot, goneRoot;  // held like the framework's sound slots
        keepRoot = keep;
        goneRoot = gone;
        const ALuint buffer = gone->m_sample->m_buffer;
        vo_audio_PlaySound(gone, 0, 1);
        gone->m_sample->Discard();
        EXPECT_EQ(gone->m_sample->m_buffer, 0u);
        vo_audio_PlaySound(keep, 1, 0);  // a flush while the buffer still plays
        EXPECT_EQ(DiscardedBufferCount(), 1);
        EXPECT_TRUE(alIsBuffer(buffer));
        EXPECT_EQ(SourceState(audio, 0), AL_PLAYING);

        audio->StopChannel(0);
        vo_audio_PlaySound(keep, 1, 0);  // the channel is stopped: the buffer can go
        EXPECT_EQ(DiscardedBufferCount(), 0);
        EXPECT_FALSE(alIsBuffer(buffer));

        // A sample only the device refers to lives while its channel can be heard,
        // and is collected, its buffer released, once the channel has stopped.
        gxtkSample* held = vo_audio_LoadSound(String(tone.c_str()))->m_sample;
        const ALuint heldBuffer = held->m_buffer;
        audio->PlaySample(held, 2, 1);
        for (int i = 0; i < 3; ++i) gc_collect_full();
        gc_destroy_garbage();
        EXPECT_EQ(DiscardedBufferCount(), 0);
        EXPECT_EQ(audio->m_channels[2].m_sample.get(), held);
        audio->StopChannel(2);
        for (int i = 0; i < 3; ++i) gc_collect_full();
        gc_destroy_garbage();
        EXPECT_EQ(DiscardedBufferCount(), 1);
        FlushDiscarded();
        EXPECT_FALSE(alIsBuffer(heldBuffer));
        CloseAudioDevice(audio);
    });
}

// No output device at all: one error line, then the game goes on without sound.
TEST_F(AudioDeviceTest, NoDeviceRunsSilentlyAfterOneMessage) {
    const std::string tone = Fixture("tone.wav", ToneWav(440, 0.05));
    const std::string log = dir + "/stdout.txt";
    RunWithOpenAL(dir, "[general]\ndrivers=no-such-backend\n", [&] {
        std::fflush(stdout);
        const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(fd, 0);
        const int saved = dup(1);
        dup2(fd, 1);
        gxtkAudio* audio = OpenDevice();
        c_Sound* sound = vo_audio_LoadSound(String(tone.c_str()));
        vo_audio_PlaySound(sound, 0, 0);
        const int music = vo_audio_PlayMusic(String(tone.c_str()), 0);
        vo_audio_SetChannelVolume(3, 0.5f);
        vo_audio_SetChannelPan(3, 1);
        vo_audio_SetChannelRate(3, 2);
        audio->Suspend();
        audio->Resume();
        std::fflush(stdout);
        dup2(saved, 1);
        EXPECT_EQ(audio->m_alcDevice, nullptr);
        EXPECT_EQ(sound, nullptr);
        EXPECT_EQ(music, -1);
        EXPECT_EQ(audio->ChannelState(0), kChannelStopped);
        EXPECT_EQ(audio->MusicState(), kChannelStopped);
        EXPECT_EQ(audio->PlaySample(new gxtkSample, 0, 0), -1);
    });
    std::vector<unsigned char> text = ReadFile(log);
    EXPECT_EQ(std::string(text.begin(), text.end()), "no audio device: running without sound\n");
}

}  // namespace

namespace {

// The host's file decoding, without OpenAL: decoder chosen by the extension in any
// case, files opened through the host, decoded bytes reported to the collector.
TEST(VoDecodeAudioFile, ChoosesTheDecoderByExtension) {
    const std::string dir = MakeScratchDir();
    ASSERT_FALSE(dir.empty());
    const auto wav = ToneWav(440, 0.01);  // 220 frames at 22050 Hz
    const auto ogg = oggfix::EncodeTone(2, 22050, 3000);
    struct Case {
        std::string name;
        const std::vector<unsigned char>* bytes;
        int frames, channels;
    } cases[] = {
        {"a.wav", &wav, 220, 1}, {"JUMP.WAV", &wav, 220, 1}, {"tune.Ogg", &ogg, 3000, 2},
        {"jump.mp3", &wav, 0, 0}, {"wav", &wav, 0, 0}, {"tune.wav", &ogg, 0, 0},  // Ogg bytes read as WAV
    };
    SoundHost host;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir + "/" + c.name;
        WriteFile(path, *c.bytes);
        int length = -1, channels = -1, format = -1, hertz = -1;
        const int before = gc_stats().ext_new_bytes;
        unsigned char* pcm = host.LoadAudioData(String(path.c_str()), &length, &channels, &format, &hertz);
        if (!c.frames) {
            EXPECT_EQ(pcm, nullptr);
            EXPECT_EQ(length, -1);
            continue;
        }
        ASSERT_NE(pcm, nullptr);
        EXPECT_EQ(length, c.frames);
        EXPECT_EQ(channels, c.channels);
        EXPECT_EQ(format, 2);
        EXPECT_EQ(hertz, 22050);
        EXPECT_EQ(gc_stats().ext_new_bytes - before, length * channels * format);
        std::free(pcm);
    }
    int length = -1, channels, format, hertz;
    EXPECT_EQ(host.LoadAudioData(String((dir + "/missing.wav").c_str()), &length, &channels, &format, &hertz), nullptr);
    std::system(("rm -rf '" + dir + "'").c_str());
}

}  // namespace
