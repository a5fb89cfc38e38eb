// The windowed host: the GLFW window and its OpenGL context, the window-system
// callbacks that become game events, the clock and the main loop's platform steps.
// The pacing itself is host/loop_game.cpp; key translation data is host/key_codes.h.
#include "host/glfw_game.h"

#include <spawn.h>     // posix_spawnp: opening a URL without a shell
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

extern char** environ;

int glfwGraphicsSeq = 0;
void (*voBeforeContextLoss)() = nullptr;

VoGlfwGame* VoGlfwGame::_glfwGame = nullptr;

VoGlfwGame::VoGlfwGame() {
    _glfwGame = this;
    if (GLFWmonitor* monitor = glfwGetPrimaryMonitor()) {
        if (const GLFWvidmode* mode = glfwGetVideoMode(monitor)) {
            m_desktopMode[0] = mode->width;
            m_desktopMode[1] = mode->height;
            m_desktopMode[2] = mode->redBits;
            m_desktopMode[3] = mode->greenBits;
            m_desktopMode[4] = mode->blueBits;
            m_desktopMode[5] = mode->refreshRate;
        }
    }
}

VoGlfwGame::~VoGlfwGame() {
    m_glWorker.Stop();
    if (m_window) glfwDestroyWindow(m_window);
    if (_glfwGame == this) _glfwGame = nullptr;
}

double VoGlfwGame::GetTime() { return glfwGetTime(); }

bool VoGlfwGame::PostGraphicsJob(std::function<void()> job) { return m_glWorker.Post(std::move(job)); }

void VoGlfwGame::Sleep(double seconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(static_cast<long long>(seconds * 1000.0)));
}

void VoGlfwGame::Run() {
    SetDeviceWindow(kFirstWidth, kFirstHeight, kFirstFlags);
    StartGame();
    while (!glfwWindowShouldClose(m_window)) RunPass();
}

void VoGlfwGame::SwapBuffers() { glfwSwapBuffers(m_window); }

void VoGlfwGame::ProcessEvents(bool wait) {
    if (wait) {
        glfwWaitEvents();
    } else {
        glfwPollEvents();
    }
}

bool VoGlfwGame::WindowFocused() { return m_window && glfwGetWindowAttrib(m_window, GLFW_FOCUSED); }

void VoGlfwGame::OpenUrl(const String& url) {
    const std::string text = url.ToNarrow();
    // The URL is one argument of the opener, never parsed by a shell; one that starts
    // like an option would be taken as one.
    if (text.empty() || text[0] == '-') return;
    char opener[] = "xdg-open";
    char* args[] = {opener, const_cast<char*>(text.c_str()), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, opener, nullptr, nullptr, args, environ) != 0) return;
    std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
}

void VoGlfwGame::SetMouseVisible(bool visible) {
    if (m_window) glfwSetInputMode(m_window, GLFW_CURSOR, visible ? GLFW_CURSOR_NORMAL : GLFW_CURSOR_HIDDEN);
}

int VoGlfwGame::GetDeviceWidth() { return m_width; }
int VoGlfwGame::GetDeviceHeight() { return m_height; }

void VoGlfwGame::SetSwapInterval(int interval) {
    m_swapInterval = interval;
    if (interval >= 0 && m_window) glfwSwapInterval(interval);
}

namespace {

// Set while an Enter pressed with Alt is down: its release is F11's release too, even
// when Alt was let go first, so F11 never stays down in the input device.
bool g_enterIsFullscreen = false;

// The code a key event carries: Alt+Enter is F11 from press to release.
int EventCode(int key, int action, int mods) {
    if (key != kVoGlfwKeyEnter) return VoTransKey(key);
    if (action == GLFW_PRESS) g_enterIsFullscreen = (mods & kVoGlfwModAlt) != 0;
    const int code = g_enterIsFullscreen ? VoKey::F11 : VoTransKey(key);
    if (action == GLFW_RELEASE) g_enterIsFullscreen = false;
    return code;
}

}  // namespace

void VoGlfwGame::ReleaseHeldKeys() {
    for (int key = 0; key <= kHighestKey; ++key) {
        if (key == kVoGlfwKeyEnter && g_enterIsFullscreen) {
            // The window that saw Alt+Enter go down is going away: F11 comes up with it.
            g_enterIsFullscreen = false;
            KeyEvent(c_VoGameEvent::KeyUp, VoKey::F11);
            continue;
        }
        const int code = TransKey(key);
        // Untranslated numbers are skipped before asking: GLFW reports an error for
        // numbers that are not keys.
        if (code != 0 && glfwGetKey(m_window, key) == GLFW_PRESS) KeyEvent(c_VoGameEvent::KeyUp, code);
    }
}

void VoGlfwGame::SetDeviceWindow(int width, int height, int flags) {
    m_focus = false;
    if (m_window) {
        ReleaseHeldKeys();
        m_glWorker.Stop();  // its context shares this window's
        if (voBeforeContextLoss) {
            glfwMakeContextCurrent(m_window);
            voBeforeContextLoss();
        }
        glfwDestroyWindow(m_window);
        m_window = nullptr;
    }

    const bool fullscreen = (flags & VoWindowFlags::Fullscreen) != 0;
    glfwDefaultWindowHints();
    glfwWindowHint(GLFW_RED_BITS, 8);
    glfwWindowHint(GLFW_GREEN_BITS, 8);
    glfwWindowHint(GLFW_BLUE_BITS, 8);
    glfwWindowHint(GLFW_ALPHA_BITS, 0);
    glfwWindowHint(GLFW_DEPTH_BITS, (flags & VoWindowFlags::DepthBuffer) ? 32 : 0);
    glfwWindowHint(GLFW_STENCIL_BITS, 0);
    glfwWindowHint(GLFW_RESIZABLE, (flags & VoWindowFlags::Resizable) ? GLFW_TRUE : GLFW_FALSE);
    glfwWindowHint(GLFW_DECORATED, (flags & VoWindowFlags::Decorated) ? GLFW_TRUE : GLFW_FALSE);
    glfwWindowHint(GLFW_FLOATING, (flags & VoWindowFlags::Floating) ? GLFW_TRUE : GLFW_FALSE);
    // A window is created hidden and shown once it has been placed.
    glfwWindowHint(GLFW_VISIBLE, fullscreen ? GLFW_TRUE : GLFW_FALSE);
    glfwWindowHint(GLFW_DOUBLEBUFFER, (flags & VoWindowFlags::SingleBuffer) ? GLFW_FALSE : GLFW_TRUE);
    glfwWindowHint(GLFW_SAMPLES, 0);
    glfwWindowHint(GLFW_REFRESH_RATE, 60);

    GLFWwindow* window = nullptr;
    if (fullscreen) {
        int count = 0;
        GLFWmonitor** monitors = glfwGetMonitors(&count);
        int index = (flags & VoWindowFlags::SecondMonitor) ? 1 : 0;
        if (index > count - 1) index = count - 1;
        GLFWmonitor* monitor = index >= 0 ? monitors[index] : nullptr;
        window = glfwCreateWindow(width, height, kTitle, monitor, nullptr);
        if (!window) {
            voPrint(String("glfwCreateWindow FAILED!"));
            std::abort();
        }
    } else {
        window = glfwCreateWindow(width, height, kTitle, nullptr, nullptr);
        if (!window) {
            voPrint(String("glfwCreateWindow FAILED!"));
            std::abort();
        }
        glfwSetWindowPos(window, (m_desktopMode[0] - width) / 2, (m_desktopMode[1] - height) / 2);
        glfwShowWindow(window);
    }
    m_window = window;
    m_glWorker.Start(window);  // without it, OpenGL work stays on the main thread

    ++glfwGraphicsSeq;
    m_width = width;
    m_height = height;

    glfwMakeContextCurrent(window);
    if (m_swapInterval >= 0) glfwSwapInterval(m_swapInterval);

    glfwSetKeyCallback(window, OnKey);
    glfwSetCharCallback(window, OnChar);
    glfwSetMouseButtonCallback(window, OnMouseButton);
    glfwSetCursorPosCallback(window, OnCursorPos);
    glfwSetWindowCloseCallback(window, OnWindowClose);
    glfwSetWindowSizeCallback(window, OnWindowSize);
}

// ---- window-system callbacks ---------------------------------------------------------
// They run inside event processing (glfwPollEvents / glfwWaitEvents) on the main thread
// and go through the event wrappers, so each delivered event is guarded and followed by
// its collection step.

void VoGlfwGame::OnGlfwError(int error, const char* description) {
    std::printf("GLFW Error: err=%i, msg=%s\n", error, description);
    std::fflush(stdout);
}

void VoGlfwGame::OnKey(GLFWwindow*, int key, int, int action, int mods) {
    VoGlfwGame* game = _glfwGame;
    const int code = EventCode(key, action, mods);
    if (!game || code == 0) return;
    if (action == GLFW_RELEASE) {
        game->KeyEvent(c_VoGameEvent::KeyUp, code);
    } else if (action == GLFW_PRESS || action == GLFW_REPEAT) {
        game->KeyEvent(c_VoGameEvent::KeyDown, code);
        if (const int chr = KeyToChar(code)) game->KeyEvent(c_VoGameEvent::KeyChar, chr);
    }
}

void VoGlfwGame::OnChar(GLFWwindow*, unsigned int codepoint) {
    if (VoGlfwGame* game = _glfwGame) game->KeyEvent(c_VoGameEvent::KeyChar, static_cast<int>(codepoint));
}

void VoGlfwGame::OnMouseButton(GLFWwindow* window, int button, int action, int) {
    VoGlfwGame* game = _glfwGame;
    if (!game || button < 0 || button > 2) return;
    double x = 0, y = 0;
    glfwGetCursorPos(window, &x, &y);
    if (action == GLFW_PRESS) {
        game->MouseEvent(c_VoGameEvent::MouseDown, button, static_cast<float>(x), static_cast<float>(y));
    } else if (action == GLFW_RELEASE) {
        game->MouseEvent(c_VoGameEvent::MouseUp, button, static_cast<float>(x), static_cast<float>(y));
    }
}

void VoGlfwGame::OnCursorPos(GLFWwindow*, double x, double y) {
    if (VoGlfwGame* game = _glfwGame) {
        game->MouseEvent(c_VoGameEvent::MouseMove, -1, static_cast<float>(x), static_cast<float>(y));
    }
}

void VoGlfwGame::OnWindowSize(GLFWwindow*, int width, int height) {
    if (VoGlfwGame* game = _glfwGame) {
        game->m_width = width;
        game->m_height = height;
    }
}

// The close button never closes the window: the request is cancelled and the
// application gets the close key, which it answers by ending the program.
void VoGlfwGame::OnWindowClose(GLFWwindow* window) {
    glfwSetWindowShouldClose(window, GLFW_FALSE);
    if (VoGlfwGame* game = _glfwGame) {
        game->KeyEvent(c_VoGameEvent::KeyDown, VoKey::Close);
        game->KeyEvent(c_VoGameEvent::KeyUp, VoKey::Close);
    }
}
