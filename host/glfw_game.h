// The windowed host: VoGlfwGame owns the one GLFW window and its OpenGL context, turns
// the window system's callbacks into game events and runs the main loop; VoLumoGame adds
// the program entry Main. Files, joysticks and display modes of this host are defined
// beside their subsystems (host/file*.cpp, host/joystick*.cpp, host/video_modes.cpp).
#pragma once

#include <GLFW/glfw3.h>

#include "host/gl_worker.h"  // OpenGL jobs on a context of their own
#include "host/key_codes.h"
#include "host/loop_game.h"

// Incremented each time a window, and with it a new OpenGL context, is created. Textures
// made under an older value belong to a destroyed context.
extern int glfwGraphicsSeq;
// Run, when set, just before a window and its context are destroyed, with that context
// current: objects that exist only in it (textures holding the only copy of a picture)
// are saved here. Set by the graphics layer; null: nothing to save.
extern void (*voBeforeContextLoss)();

// Bits of the flags argument of SetDeviceWindow.
struct VoWindowFlags {
    static constexpr int Fullscreen = 1;
    static constexpr int Resizable = 2;
    static constexpr int Decorated = 4;
    static constexpr int Floating = 8;       // always on top
    static constexpr int DepthBuffer = 16;   // a 32-bit depth buffer, otherwise none
    static constexpr int SingleBuffer = 32;  // otherwise double-buffered
    static constexpr int SecondMonitor = 64; // full screen on monitor 1 instead of 0
};

class VoGlfwGame : public VoLoopGame {
 public:
    static VoGlfwGame* _glfwGame;  // the instance the window callbacks go to

    static constexpr int kFirstWidth = 640;
    static constexpr int kFirstHeight = 480;
    static constexpr int kFirstFlags = VoWindowFlags::Resizable | VoWindowFlags::Decorated;
    static constexpr int kHighestKey = 348;  // window-system key numbers 0-348 are checked
                                             // for held keys before a window is destroyed
    static constexpr const char* kTitle = "Skarnel";

    // The window system must be initialised. Reads the primary monitor's video mode.
    VoGlfwGame();
    ~VoGlfwGame() override;

    double GetTime() override;             // the window-system timer, seconds
    void Sleep(double seconds) override;   // whole milliseconds, truncated

    // Opens the first window, sends the start event, then runs passes until the window's
    // close flag is set (never in practice: a close request becomes the close key).
    void Run();

    void OpenUrl(const String& url) override;
    void SetMouseVisible(bool visible) override;
    int GetDeviceWidth() override;
    int GetDeviceHeight() override;
    // Creates the window, or replaces it (held keys are released first, then the old
    // window and its context are destroyed). A window is centred on the desktop mode.
    void SetDeviceWindow(int width, int height, int flags) override;
    // A negative interval is stored and never applied.
    void SetSwapInterval(int interval) override;

    static int TransKey(int glfwKey) { return VoTransKey(glfwKey); }
    static int KeyToChar(int code) { return VoKeyToChar(code); }

    GLFWwindow* Window() const { return m_window; }  // null until the first SetDeviceWindow
    int SwapInterval() const { return m_swapInterval; }

    // The window-system error callback: "GLFW Error: err=%i, msg=%s" on standard output.
    static void OnGlfwError(int error, const char* description);

    // Resource paths "lumo://data/", "lumo://internal/", "lumo://external/" mapped
    // beside the executable; other "lumo:" paths give "" (host/resource_path.cpp).
    String PathToFilePath(const String& path) override;
    // A picture file decoded with its own channel count (host/image_data.cpp).
    unsigned char* LoadImageData(const String& path, int* width, int* height, int* depth) override;
    // OpenGL work on a thread whose context shares the window's textures (host/gl_worker.h).
    bool PostGraphicsJob(std::function<void()> job) override;
    // The same, decoded on the host's decoding thread (host/image_data.cpp).
    std::unique_ptr<VoImageDecode> DecodeImage(const String& path,
                                               void (*finish)(unsigned char*, int, int, int)) override;

    // Joysticks (host/joystick_glfw.cpp): up to four window-system joysticks, found once
    // (or again when update is true); a poll maps one of them (host/joystick.h).
    int CountJoysticks(bool update) override;
    bool PollJoystick(int port, Array<float> joyx, Array<float> joyy, Array<float> joyz,
                      Array<bool> buttons) override;
    // Sounds (host/audio_data.cpp): ".wav" and ".ogg" files decoded whole.
    unsigned char* LoadAudioData(const String& path, int* length, int* channels, int* format,
                                 int* hertz) override;
    std::unique_ptr<VoAudioStream> OpenAudioStream(const String& path) override;

    // Display modes (host/video_modes.cpp): the primary monitor's modes at 60 Hz or an
    // unknown rate, and the desktop mode read at construction.
    Array<VoDisplayMode*> GetDisplayModes() override;
    VoDisplayMode* GetDesktopMode() override;


 protected:
    void SwapBuffers() override;
    void ProcessEvents(bool wait) override;
    bool WindowFocused() override;

    // Sends a key-up for every key the window reports held.
    void ReleaseHeldKeys();

    static void OnKey(GLFWwindow* window, int key, int scancode, int action, int mods);
    static void OnChar(GLFWwindow* window, unsigned int codepoint);
    static void OnMouseButton(GLFWwindow* window, int button, int action, int mods);
    static void OnCursorPos(GLFWwindow* window, double x, double y);
    static void OnWindowSize(GLFWwindow* window, int width, int height);
    static void OnWindowClose(GLFWwindow* window);

    // Primary monitor's mode at construction: width, height, red, green, blue bits,
    // refresh rate; all 0 when unavailable.
    int m_desktopMode[6] = {0, 0, 0, 0, 0, 0};
    GLFWwindow* m_window = nullptr;
    VoGlWorker m_glWorker;  // shares the objects of m_window's context
    int m_width = 0;   // device size in pixels: set at creation and by the size callback
    int m_height = 0;
    int m_swapInterval = 1;
    String m_baseDir;      // resource path mapping (host/file*.cpp); empty until needed
    String m_internalDir;
    int m_joyIndex[4] = {0, 0, 0, 0};  // window-system numbers of the joysticks found
    int m_joyCount = 0;
    bool m_joysFound = false;
};

class VoLumoGame : public VoGlfwGame {
 public:
    // The program entry: window system, host object, runtime start-up, voInit, voMain,
    // then the main loop if the application installed a delegate. Returns 0; ends the
    // process with -1 when the window system cannot start or an exception escapes.
    static int Main(int argc, char** argv);
};
