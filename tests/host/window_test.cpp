// The windowed host in a real GLFW window on an X display: placement and flags, the
// callbacks fed with X events sent to the window, the close button, key release on
// window re-creation, and the main loop's pacing with the host's clock driven by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "host/glfw_game.h"
#include "tests/host/recording_delegate.h"
#include "tests/support/window_fixture.h"  // GlfwWindowSuite, XWindowEvents (X11 last)

using Events = std::vector<std::string>;

namespace {

// The windowed host with its clock and focus supplied by the test: sleeping moves the
// clock at once, and the window counts as focused unless the test says otherwise (other
// programs on the same display may take the real focus at any time).
class ClockedGlfwHost : public VoGlfwGame {
 public:
    double clock = 1.0;
    double slept = 0;
    bool focused = true;

    double GetTime() override { return clock; }
    void Sleep(double seconds) override {
        clock += seconds;
        slept += seconds;
    }

 protected:
    bool WindowFocused() override { return focused; }
    void ProcessEvents(bool) override { glfwPollEvents(); }  // never blocks in a test
};

class GlfwWindowTest : public GlfwWindowSuite {
 protected:
    void SetUp() override { host.SetDelegate(delegate); }

    // Run's start: the first window, then the start event. The events of the window
    // appearing (the pointer entering it gives a cursor position) are drained.
    void OpenAndStart() {
        host.SetDeviceWindow(640, 480, VoGlfwGame::kFirstFlags);
        host.StartGame();
        PollEvents();
        delegate->events.clear();
    }
    // The delegate's events without the mouse: the real pointer may enter the window.
    Events WithoutMouse() const {
        Events out;
        for (const std::string& e : delegate->events) {
            if (e.rfind("mouse", 0) != 0) out.push_back(e);
        }
        return out;
    }
    void PollEvents() { glfwPollEvents(); }

    ClockedGlfwHost host;
    RecordingDelegate* delegate = new RecordingDelegate();
};

TEST_F(GlfwWindowTest, WindowIsCentredOnTheDesktopWithItsFlags) {
    GLFWmonitor* monitor = glfwGetPrimaryMonitor();
    ASSERT_NE(monitor, nullptr);
    const GLFWvidmode* mode = glfwGetVideoMode(monitor);
    struct Case {
        int width, height, flags;
        bool resizable, decorated, floating;
    };
    const Case cases[] = {
        {640, 480, 6, true, true, false},
        {800, 600, 0, false, false, false},
        {320, 200, 4 | 8, false, true, true},
        {640, 480, 2 | 16 | 32, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("flags " + std::to_string(c.flags));
        const int seq = glfwGraphicsSeq;
        host.SetDeviceWindow(c.width, c.height, c.flags);
        GLFWwindow* w = host.Window();
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(glfwGraphicsSeq, seq + 1);
        EXPECT_EQ(host.GetDeviceWidth(), c.width);
        EXPECT_EQ(host.GetDeviceHeight(), c.height);
        int x = -1, y = -1;
        glfwGetWindowPos(w, &x, &y);
        EXPECT_EQ(x, (mode->width - c.width) / 2);
        EXPECT_EQ(y, (mode->height - c.height) / 2);
        EXPECT_EQ(glfwGetWindowAttrib(w, GLFW_VISIBLE), GLFW_TRUE);
        EXPECT_EQ(glfwGetWindowAttrib(w, GLFW_RESIZABLE), c.resizable);
        EXPECT_EQ(glfwGetWindowAttrib(w, GLFW_DECORATED), c.decorated);
        EXPECT_EQ(glfwGetWindowAttrib(w, GLFW_FLOATING), c.floating);
        EXPECT_EQ(glfwGetCurrentContext(), w);
    }
}

TEST_F(GlfwWindowTest, FirstWindowOnA1920x1080DesktopIsAt640x300) {
    const GLFWvidmode* mode = glfwGetVideoMode(glfwGetPrimaryMonitor());
    if (mode->width != 1920 || mode->height != 1080) GTEST_SKIP() << "needs the 1920x1080 virtual display";
    host.SetDeviceWindow(640, 480, VoGlfwGame::kFirstFlags);
    int x = 0, y = 0;
    glfwGetWindowPos(host.Window(), &x, &y);
    EXPECT_EQ(x, 640);
    EXPECT_EQ(y, 300);
}

TEST_F(GlfwWindowTest, EventsBeforeStartAreDropped) {
    host.SetDeviceWindow(640, 480, VoGlfwGame::kFirstFlags);
    XWindowEvents x(host.Window());
    x.Key(XK_b, true);
    x.Key(XK_b, false);
    x.Motion(5, 6);
    PollEvents();
    EXPECT_TRUE(delegate->events.empty());

    host.StartGame();
    x.Key(XK_b, true);
    PollEvents();
    EXPECT_EQ(WithoutMouse(), (Events{"start", "key 1 66", "key 3 98"}));
}

TEST_F(GlfwWindowTest, CallbacksBecomeGameEvents) {
    OpenAndStart();
    XWindowEvents x(host.Window());
    x.Key(XK_Right, true);
    x.Key(XK_Right, false);
    x.Key(XK_BackSpace, true);
    x.Key(XK_a, true);
    x.Key(XK_KP_Enter, true);  // not mapped: no key event (its character may still come)
    PollEvents();
    const Events keys = delegate->With("key");
    ASSERT_GE(keys.size(), 6u);
    EXPECT_EQ(Events(keys.begin(), keys.begin() + 6),
              (Events{"key 1 39", "key 3 65575", "key 2 39", "key 1 8", "key 3 8", "key 1 65"}));
    EXPECT_EQ(keys[6], "key 3 97");  // 'a' typed, through the character callback
    for (size_t i = 7; i < keys.size(); ++i) EXPECT_EQ(keys[i].rfind("key 3 ", 0), 0u) << keys[i];

    x.Motion(10, 20);
    x.Button(Button1, true);
    x.Button(Button1, false);
    x.Button(Button3, true);  // right button: window-system button 1
    x.Button(8, true);        // a side button: window-system button 3, ignored
    PollEvents();
    // Other windows on the display coming and going can add moves of the real pointer,
    // so the sent move is looked for and the buttons are checked on their own.
    const Events moves = delegate->With("mouse 6 ");
    EXPECT_NE(std::find(moves.begin(), moves.end(), "mouse 6 -1 10 20"), moves.end());
    Events buttons;
    for (const std::string& e : delegate->With("mouse")) {
        if (e.rfind("mouse 6 ", 0) != 0) buttons.push_back(e.substr(0, 10));
    }
    EXPECT_EQ(buttons, (Events{"mouse 4 0 ", "mouse 5 0 ", "mouse 4 1 "}));
}

TEST_F(GlfwWindowTest, CloseRequestBecomesCloseKeyAndWindowStays) {
    OpenAndStart();
    GLFWwindow* window = host.Window();
    XWindowEvents(window).CloseRequest();
    host.RunPass();
    EXPECT_EQ(delegate->With("key"), (Events{"key 1 432", "key 2 432"}));
    EXPECT_FALSE(glfwWindowShouldClose(window));
    EXPECT_EQ(host.Window(), window);
    EXPECT_EQ(glfwGetWindowAttrib(window, GLFW_VISIBLE), GLFW_TRUE);
    host.RunPass();  // the loop goes on
    EXPECT_EQ(delegate->Count("render"), 2);
}

TEST_F(GlfwWindowTest, HeldKeysAreReleasedBeforeTheWindowIsReplaced) {
    OpenAndStart();
    XWindowEvents x(host.Window());
    x.Key(XK_a, true);
    x.Key(XK_Shift_R, true);
    x.Key(XK_Left, true);
    x.Key(XK_Left, false);
    PollEvents();
    ASSERT_EQ(glfwGetKey(host.Window(), GLFW_KEY_A), GLFW_PRESS);
    delegate->events.clear();
    const int oldSeq = glfwGraphicsSeq;
    std::vector<int> seqAtRelease;
    delegate->onKey = [&](int, int) { seqAtRelease.push_back(glfwGraphicsSeq); };

    host.SetDeviceWindow(800, 600, VoGlfwGame::kFirstFlags);
    EXPECT_EQ(WithoutMouse(), (Events{"key 2 65", "key 2 16"}));  // in key-number order
    EXPECT_EQ(seqAtRelease, (std::vector<int>{oldSeq, oldSeq})) << "released while the old window existed";
    EXPECT_EQ(glfwGraphicsSeq, oldSeq + 1);
    EXPECT_EQ(glfwGetKey(host.Window(), GLFW_KEY_A), GLFW_RELEASE);
}

TEST_F(GlfwWindowTest, UpdateRateZeroRunsOneUpdatePerRender) {
    OpenAndStart();
    delegate->onRender = [this] { host.clock += 0.3; };
    for (int i = 0; i < 4; ++i) host.RunPass();
    EXPECT_EQ(delegate->UpdatesPerRender(), (std::vector<int>{1, 1, 1, 1}));
    EXPECT_EQ(host.slept, 0.0);
}

TEST_F(GlfwWindowTest, SlowRenderAlternatesFourAndOneUpdates) {
    OpenAndStart();
    host.SetUpdateRate(60);
    delegate->onRender = [this] { host.clock += 0.1; };
    for (int i = 0; i < 7; ++i) host.RunPass();
    EXPECT_EQ(delegate->UpdatesPerRender(), (std::vector<int>{1, 4, 1, 4, 1, 4, 1}));
    EXPECT_EQ(host.slept, 0.0);
}

TEST_F(GlfwWindowTest, SetUpdateRateInsideAnUpdateEndsTheCatchUp) {
    OpenAndStart();
    host.SetUpdateRate(60);
    host.RunPass();  // the schedule starts
    delegate->onRender = [this] { host.clock += 0.1; };
    int updates = 0;
    delegate->onUpdate = [&] {
        if (++updates == 1) host.SetUpdateRate(60);
    };
    host.RunPass();  // behind by 6 periods, yet the first update's rate change ends it
    host.RunPass();  // restarted: 1
    host.RunPass();  // behind: 4
    EXPECT_EQ(delegate->UpdatesPerRender(), (std::vector<int>{1, 1, 1, 4}));
}

TEST_F(GlfwWindowTest, FocusLossSuspendsUntilTheFocusReturns) {
    OpenAndStart();
    host.SetUpdateRate(60);
    host.RunPass();
    host.focused = false;
    host.RunPass();
    host.RunPass();
    host.focused = true;
    host.RunPass();
    EXPECT_EQ(WithoutMouse(), (Events{"render", "update", "render", "suspend", "render", "render", "resume",
                                      "update"}));
}

TEST_F(GlfwWindowTest, FullScreenOnAMissingSecondMonitorUsesTheLastMonitor) {
    int count = 0;
    GLFWmonitor** monitors = glfwGetMonitors(&count);
    if (count == 0) GTEST_SKIP() << "the display reports no monitor";
    host.SetDeviceWindow(640, 480, VoWindowFlags::Fullscreen | VoWindowFlags::SecondMonitor);
    EXPECT_EQ(glfwGetWindowMonitor(host.Window()), monitors[count > 1 ? 1 : count - 1]);
    EXPECT_EQ(host.GetDeviceWidth(), 640);
    host.SetDeviceWindow(640, 480, VoGlfwGame::kFirstFlags);  // and back to a window
    EXPECT_EQ(glfwGetWindowMonitor(host.Window()), nullptr);
}

}  // namespace
