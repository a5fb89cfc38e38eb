// Support for audio tests that run OpenAL Soft for real: each scenario runs in its own
// child process (OpenAL reads its configuration once per process), with the wave-file
// backend writing what would be heard to a file the test then analyses.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "audio/sound.h"
#include "host/audio_data.h"
#include "host/headless_game.h"
#include "tests/audio/wav_fixture.h"
#include "tests/support/audio_device.h"

namespace audiotest {

// A windowless host that decodes sound files like the windowed one.
class SoundHost : public VoHeadlessGame {
 public:
    unsigned char* LoadAudioData(const String& path, int* length, int* channels, int* format,
                                 int* hertz) override {
        return VoDecodeAudioFile(*this, path, length, channels, format, hertz);
    }
    std::unique_ptr<VoAudioStream> OpenAudioStream(const String& path) override {
        return VoAudioStream::Open(*this, path);
    }
};

// A fresh directory for one scenario's configuration, fixtures and output.
inline std::string MakeScratchDir() {
    char pattern[] = "/tmp/skarnel-audio-XXXXXX";
    const char* dir = mkdtemp(pattern);
    return dir ? dir : "";
}

inline void WriteFile(const std::string& path, const std::vector<unsigned char>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

inline std::vector<unsigned char> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

// The wave backend at 44100 Hz stereo, 32-bit float, with no head-related filtering,
// so a centred source gives equal channels and a source at the right only the right.
inline std::string WaveConfig(const std::string& output, int sources = 0) {
    std::string conf = "[general]\ndrivers=wave\nfrequency=44100\nchannels=stereo\nsample-type=float32\nhrtf=false\n";
    if (sources) conf += "sources=" + std::to_string(sources) + "\n";
    return conf + "[wave]\nfile=" + output + "\n";
}

// The value of the `drivers=` line of an OpenAL configuration, "" without one.
inline std::string DriversOf(const std::string& config) {
    const std::string key = "\ndrivers=";
    const size_t at = ("\n" + config).find(key);
    if (at == std::string::npos) return "";
    const size_t start = at + key.size() - 1;
    return config.substr(start, config.find('\n', start) - start);
}

// Runs body in a child process whose OpenAL reads `config`; the child's gtest
// failures are printed by the child, and the parent fails when any occurred. The
// drivers variable, which OpenAL prefers to the file, names the file's drivers, so
// neither the suite's null backend nor a contributor's own choice takes their place.
inline void RunWithOpenAL(const std::string& dir, const std::string& config, const std::function<void()>& body) {
    const std::string confPath = dir + "/alsoft.conf";
    std::ofstream(confPath) << config;
    std::fflush(nullptr);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        setenv("ALSOFT_CONF", confPath.c_str(), 1);
        setenv("ALSOFT_DRIVERS", DriversOf(config).c_str(), 1);
        setenv("ALSOFT_LOGLEVEL", "0", 1);
        body();
        std::fflush(nullptr);
        _exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << "the audio child crashed";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the audio child reported failures (see above)";
}

// Waits for the real-time mixer: until done() holds or a few seconds have passed.
inline bool WaitFor(const std::function<bool()>& done, double seconds = 5.0) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Lets the mixer run for a while (the device plays in real time).
inline void Hold(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }


// A mono 16-bit sine tone file.
inline std::vector<unsigned char> ToneWav(double hertz, double seconds, int rate = 22050, double amplitude = 0.5) {
    wavfix::WavShape s;
    s.rate = uint32_t(rate);
    const int frames = int(seconds * rate);
    for (int i = 0; i < frames; ++i) {
        const int v = int(std::lround(amplitude * 32767 * std::sin(2 * M_PI * hertz * i / rate)));
        wavfix::Put16(s.data, uint32_t(v) & 0xffff);
    }
    return wavfix::Build(s);
}

// What the wave backend wrote: interleaved stereo frames as floats.
struct Output {
    int rate = 0;
    std::vector<float> left, right;

    int Frames() const { return int(left.size()); }
    bool Loud(int i, float threshold = 0.01f) const {
        return std::fabs(left[size_t(i)]) > threshold || std::fabs(right[size_t(i)]) > threshold;
    }
};

inline Output ReadOutput(const std::string& path) {
    Output out;
    std::vector<unsigned char> b = ReadFile(path);
    auto u32 = [&](size_t at) { return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24; };
    size_t at = 12;
    int channels = 0, bits = 0;
    while (at + 8 <= b.size()) {
        const std::string tag(b.begin() + long(at), b.begin() + long(at) + 4);
        size_t size = u32(at + 4);
        at += 8;
        if (tag == "fmt " && at + 16 <= b.size()) {
            channels = b[at + 2] | b[at + 3] << 8;
            out.rate = int(u32(at + 4));
            bits = b[at + 14] | b[at + 15] << 8;
        } else if (tag == "data") {
            if (channels != 2 || bits != 32) break;
            size = std::min(size, b.size() - at);
            for (size_t f = 0; f + 8 <= size; f += 8) {
                float l, r;
                std::memcpy(&l, &b[at + f], 4);
                std::memcpy(&r, &b[at + f + 4], 4);
                out.left.push_back(l);
                out.right.push_back(r);
            }
            break;
        }
        at += size + (size & 1);
    }
    return out;
}

// Runs of loud frames, as [first, last) pairs; gaps shorter than `bridge` frames
// (the zero crossings of a tone) do not split a run.
inline std::vector<std::pair<int, int>> LoudRuns(const Output& o, int bridge = 200) {
    std::vector<std::pair<int, int>> runs;
    int quiet = 0;
    for (int i = 0; i < o.Frames(); ++i) {
        if (!o.Loud(i)) {
            ++quiet;
            continue;
        }
        if (!runs.empty() && quiet <= bridge)
            runs.back().second = i + 1;
        else
            runs.push_back({i, i + 1});
        quiet = 0;
    }
    return runs;
}

// Rising zero crossings per second of one channel within [first, last).
inline double Pitch(const std::vector<float>& s, int first, int last, int rate) {
    int crossings = 0;
    for (int i = first + 1; i < last; ++i)
        if (s[size_t(i - 1)] < 0 && s[size_t(i)] >= 0) ++crossings;
    return crossings * double(rate) / (last - first);
}

inline double Rms(const std::vector<float>& s, int first, int last) {
    double sum = 0;
    for (int i = first; i < last; ++i) sum += double(s[size_t(i)]) * s[size_t(i)];
    return std::sqrt(sum / std::max(1, last - first));
}

}  // namespace audiotest
