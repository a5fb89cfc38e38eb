// Real key presses and typed characters: xdotool types into a real GLFW window under
// an X display, and the windowed host's callbacks feed the input device. The window
// needs the input focus, so this program runs alone.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <string>
#include <vector>

#include "host/glfw_game.h"
#include "tests/input/input_delegate.h"

#define GLFW_EXPOSE_NATIVE_X11
#include <GLFW/glfw3native.h>

extern char** environ;

namespace {

// Runs xdotool with these arguments (an argument vector, no shell); its exit status.
int Xdotool(std::vector<std::string> args) {
    args.insert(args.begin(), "xdotool");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class WindowInputTest : public ::testing::Test {
 protected:
    static void SetUpTestSuite() { ASSERT_TRUE(glfwInit()) << "an X display is needed (scripts/with-display.sh)"; }
    static void TearDownTestSuite() { glfwTerminate(); }

    void SetUp() override {
        delegate = new InputDelegate;
        delegate->onKeyEvent = [this](int event, int data) { keyEvents.push_back({event, data}); };
        host.SetDelegate(delegate);
        host.SetDeviceWindow(640, 480, VoGlfwGame::kFirstFlags);
        host.StartGame();
        // The window may not be viewable yet on a busy machine: ask again until the
        // window system reports the focus.
        const std::string window = std::to_string(glfwGetX11Window(host.Window()));
        bool focused = false;
        for (int attempt = 0; attempt < 50 && !focused; ++attempt) {
            glfwWaitEventsTimeout(0.02);
            if (Xdotool({"windowfocus", "--sync", window}) != 0) continue;
            glfwWaitEventsTimeout(0.02);
            focused = glfwGetWindowAttrib(host.Window(), GLFW_FOCUSED) != 0;
        }
        ASSERT_TRUE(focused) << "the test window never got the input focus";
        // A first key, not under test, proves the whole path works before the test's
        // own keys are sent; on a freshly started display it is sometimes lost.
        bool warm = false;
        for (int attempt = 0; attempt < 5 && !warm; ++attempt) {
            ASSERT_EQ(Xdotool({"key", "F5"}), 0);
            warm = PumpUntil(c_VoGameEvent::KeyUp, 116, 2.0);
        }
        ASSERT_TRUE(warm) << "no key press reached the test window";
        host.UpdateGame();  // the warm-up key's hit goes with this update
        keyEvents.clear();
    }

    // Processes window events until the key event {event, data} has arrived.
    bool PumpUntil(int event, int data, double seconds = 10.0) {
        const double deadline = glfwGetTime() + seconds;
        while (glfwGetTime() < deadline) {
            glfwWaitEventsTimeout(0.05);
            for (const auto& e : keyEvents)
                if (e.first == event && e.second == data) return true;
        }
        return false;
    }

    VoGlfwGame host;
    InputDelegate* delegate = nullptr;
    std::vector<std::pair<int, int>> keyEvents;
};

TEST_F(WindowInputTest, TypedKeysReachTheNextUpdateOnly) {
    ASSERT_EQ(Xdotool({"key", "Right"}), 0);
    ASSERT_EQ(Xdotool({"type", "aB"}), 0);
    ASSERT_TRUE(PumpUntil(c_VoGameEvent::KeyUp, 'B'));

    int updates = 0;
    delegate->onUpdate = [&](c_InputDevice& in) {
        if (updates++ == 0) {
            EXPECT_EQ(in.p_KeyHit(39), 1);   // right arrow
            EXPECT_EQ(in.p_KeyHit(65), 1);   // the A key, typing 'a'
            EXPECT_EQ(in.p_KeyHit(16), 1);   // shift, for 'B'
            EXPECT_EQ(in.p_KeyHit(66), 1);
            EXPECT_EQ(DrainChars(in), (std::vector<int>{0x10000 + 39, 'a', 'B'}));
        } else {
            EXPECT_EQ(in.m_keyHitPut, 0);
            EXPECT_EQ(in.p_GetChar(), 0);
        }
        for (int code : {16, 39, 65, 66}) EXPECT_FALSE(in.p_KeyDown(code)) << code;
    };
    host.UpdateGame();
    host.UpdateGame();
    EXPECT_EQ(updates, 2);
}

TEST_F(WindowInputTest, HeldKeyIsDownUntilReleased) {
    ASSERT_EQ(Xdotool({"keydown", "Left"}), 0);
    ASSERT_TRUE(PumpUntil(c_VoGameEvent::KeyDown, 37));
    int updates = 0;  // the checks below count only if the updates really ran them
    delegate->onUpdate = [&](c_InputDevice& in) {
        ++updates;
        EXPECT_TRUE(in.p_KeyDown(37));
        EXPECT_EQ(in.p_KeyHit(37), 1);
    };
    host.UpdateGame();
    EXPECT_EQ(updates, 1);
    ASSERT_EQ(Xdotool({"keyup", "Left"}), 0);
    ASSERT_TRUE(PumpUntil(c_VoGameEvent::KeyUp, 37));
    delegate->onUpdate = [&](c_InputDevice& in) {
        ++updates;
        EXPECT_FALSE(in.p_KeyDown(37));
        EXPECT_EQ(in.p_KeyHit(37), 0);
    };
    host.UpdateGame();
    EXPECT_EQ(updates, 2);
}

// Alt+Enter arrives as F11 (the full-screen key) from press to release, also when Alt
// is let go before Enter, and no Enter reaches the game; a plain Enter stays Enter.
TEST_F(WindowInputTest, AltEnterIsTheFullScreenKey) {
    auto saw = [&](int event, int data) {
        for (const auto& e : keyEvents)
            if (e.first == event && e.second == data) return true;
        return false;
    };
    ASSERT_EQ(Xdotool({"key", "alt+Return"}), 0);
    ASSERT_TRUE(PumpUntil(c_VoGameEvent::KeyUp, VoKey::F11));
    EXPECT_TRUE(saw(c_VoGameEvent::KeyDown, VoKey::F11));
    EXPECT_FALSE(saw(c_VoGameEvent::KeyDown, VoKey::Enter));
    delegate->onUpdate = [](c_InputDevice& in) {
        EXPECT_EQ(in.p_KeyHit(VoKey::F11), 1);
        EXPECT_EQ(in.p_KeyHit(VoKey::Enter), 0);
        EXPECT_FALSE(in.p_KeyDown(VoKey::F11));
    };
    host.UpdateGame();
    keyEvents.clear();

    ASSERT_EQ(Xdotool({"keydown", "alt", "keydown", "Return", "keyup", "alt", "keyup", "Return"}), 0);
    ASSERT_TRUE(PumpUntil(c_VoGameEvent::KeyUp, VoKey::F11));
    EXPECT_FALSE(saw(c_VoGameEvent::KeyUp, VoKey::Enter));
    keyEvents.clear();

    ASSERT_EQ(Xdotool({"key", "Return"}), 0);
    ASSERT_TRUE(PumpUntil(c_VoGameEvent::KeyUp, VoKey::Enter));
    EXPECT_TRUE(saw(c_VoGameEvent::KeyDown, VoKey::Enter));
    EXPECT_FALSE(saw(c_VoGameEvent::KeyDown, VoKey::F11));
}

}  // namespace
