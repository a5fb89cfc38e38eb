// Test support for the world update, controls and sound: the windowless host with
// scripted pads and a data directory of the test's own, the devices made by the
// application layer (audio on OpenAL Soft's null backend), and an application that
// runs the game's frame cycle (empty the queue, reset the style, vo_kelp_UpdateWorld,
// the test's screen logic, vo_kelp_Buffer). Tests script input between updates and
// step the update with the host's hand-driven clock.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "audio/sound.h"
#include "framework/draw.h"
#include "framework/globals.h"
#include "framework/screen.h"
#include "framework/world.h"
#include "graphics/context.h"
#include "app/app.h"
#include "host/audio_data.h"
#include "host/headless_game.h"
#include "host/resource_path.h"
#include "runtime/random.h"
#include "tests/support/audio_device.h"

// The windowless host plus the platform services a test needs from the windowed one:
// resource paths mapped into a scratch directory, sound decoding, and pads whose
// state the test sets (already in the logical layout the input device expects).
class WorldHost : public VoHeadlessGame {
 public:
    struct Pad {
        float x[2] = {0, 0};  // sticks 0 and 1
        float y[2] = {0, 0};
        bool buttons[32] = {};
    };
    std::array<Pad, 4> pads;
    int padCount = 0;
    std::string baseDir;  // resources live in baseDir/data; made on first use

    WorldHost() : VoHeadlessGame(800, 600) {}

    String PathToFilePath(const String& path) override {
        return VoMapResourcePath(path, String(BaseDir().c_str()), String((BaseDir() + "/internal").c_str()));
    }
    unsigned char* LoadAudioData(const String& path, int* length, int* channels, int* format, int* hertz) override {
        return VoDecodeAudioFile(*this, path, length, channels, format, hertz);
    }
    int CountJoysticks(bool) override { return padCount; }
    bool PollJoystick(int port, Array<float> joyx, Array<float> joyy, Array<float> joyz, Array<bool> buttons) override {
        if (port < 0 || port >= padCount) return false;
        const Pad& pad = pads[port];
        for (int s = 0; s < 2; ++s) {
            joyx[s] = pad.x[s];
            joyy[s] = pad.y[s];
            joyz[s] = 0;
        }
        for (int b = 0; b < 32; ++b) buttons[b] = pad.buttons[b];
        return true;
    }

    const std::string& BaseDir() {
        if (baseDir.empty()) {
            char pattern[] = "/tmp/skarnel-world-XXXXXX";
            if (mkdtemp(pattern)) baseDir = pattern;
        }
        return baseDir;
    }
    // Writes a file under the data directory (folders made as needed).
    void WriteData(const std::string& relative, const std::vector<unsigned char>& bytes) {
        const std::filesystem::path file = std::filesystem::path(BaseDir()) / "data" / relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    ~WorldHost() override {
        std::error_code ignored;
        if (!baseDir.empty()) std::filesystem::remove_all(baseDir, ignored);
    }
};

class WorldApp : public c_App {
 public:
    std::function<void()> screen;  // the screen logic of each update, after the world update

    // Every update first queues a backdrop of more than 15 rectangles, as every screen
    // of the game does, so each update's records always reach the replay buffer and a
    // test reads exactly what that update queued.
    static constexpr int kBackdropRects = 16;

    int p_OnUpdate() override {
        vo_kelp_Sprtup = 0;
        vo_kelp_ResetDraw();
        vo_kelp_UpdateWorld();
        for (int i = 0; i < kBackdropRects; ++i) vo_kelp_Rect(0, 0, 1, 1);
        if (screen) screen();
        vo_kelp_Buffer();
        return 0;
    }
};

class KelpWorldTest : public ::testing::Test {
 protected:
    void SetUp() override {
        setenv("ALSOFT_DRIVERS", "null", 1);
        host = new WorldHost();
        host->SetTime(1.0);
        vo_app_Init();
        vo_graphics_Init();
        vo_kelp_Init();
        vo_random_Seed = kRandomInitialSeed;
        app = new WorldApp();
        app->m_new();
        host->Start();
    }
    // Each test's start made its own audio device; it is closed here so that devices
    // (and their mixer threads) do not pile up over the run.
    void TearDown() override {
        CloseAudioDevice(vo_audio_device);
        delete host;
    }

    void Step(int count = 1) { host->Step(count); }

    // The records the last update queued (the backdrop makes them reach the buffer).
    static int RecordCount() { return vo_kelp_Bufferup; }
    static const float* Record(int n) { return &vo_kelp_KELP_Buffer[n * kRecordFloats]; }

    WorldHost* host = nullptr;
    WorldApp* app = nullptr;  // reachable from vo_app__app
};
