// The host object and the application's event interface: VoGame (one per process,
// reached as VoGame::_game), VoGameDelegate, the game-event codes, and the module
// entry points every program that links the host defines. No window system here:
// the windowed host is host/glfw_game.h, the windowless test host host/headless_game.h.
#pragma once

#include <cstdio>
#include <functional>
#include <memory>

#include "runtime/array.h"
#include "runtime/error.h"
#include "runtime/object.h"
#include "runtime/string.h"

class VoAudioStream;  // host/audio_data.h
class VoImageDecode;  // host/image_data.h

// Event codes sent with KeyEvent, MouseEvent, TouchEvent and MotionEvent.
class c_VoGameEvent {
 public:
    static constexpr int KeyDown = 1;      // key code; also auto-repeat and the close key
    static constexpr int KeyUp = 2;        // key code
    static constexpr int KeyChar = 3;      // character code
    static constexpr int MouseDown = 4;    // button 0-2, x, y
    static constexpr int MouseUp = 5;      // button 0-2, x, y
    static constexpr int MouseMove = 6;    // -1, x, y
    static constexpr int TouchDown = 7;    // finger, x, y (never produced by this host)
    static constexpr int TouchUp = 8;
    static constexpr int TouchMove = 9;
    static constexpr int MotionAccel = 10;  // x, y, z (never produced by this host)
};

// Receiver of every host event. Each operation is empty here; the application's
// delegate overrides them. It is a collected object: the host keeps it alive by
// marking it at every collection point.
class VoGameDelegate : public Object {
 public:
    virtual void StartGame() {}
    virtual void SuspendGame() {}
    virtual void ResumeGame() {}
    virtual void UpdateGame() {}
    virtual void RenderGame() {}
    virtual void KeyEvent(int event, int data) { (void)event, (void)data; }
    virtual void MouseEvent(int event, int data, float x, float y) { (void)event, (void)data, (void)x, (void)y; }
    virtual void TouchEvent(int event, int data, float x, float y) { (void)event, (void)data, (void)x, (void)y; }
    virtual void MotionEvent(int event, int data, float x, float y, float z) {
        (void)event, (void)data, (void)x, (void)y, (void)z;
    }
    virtual void DiscardGraphics() {}
};

// One video mode as the host reports it. The three trailing fields are always 0.
class VoDisplayMode : public Object {
 public:
    int m_width = 0;
    int m_height = 0;
    int m_format = 0;
    int m_hertz = 0;
    int m_flags = 0;
};

// The host object. The event wrappers (StartGame ... DiscardGraphics) are the only way
// events reach the delegate: each checks its guard, runs the delegate inside the
// exception guard (an escaping ThrowableObject* goes to Die) and then runs exactly one
// collection step. A failed guard returns at once, without a collection step, so events
// before StartGame are dropped.
class VoGame {
 public:
    static VoGame* _game;  // the one host object; set by the constructor

    VoGame();
    virtual ~VoGame();
    VoGame(const VoGame&) = delete;
    VoGame& operator=(const VoGame&) = delete;

    virtual void SetDelegate(VoGameDelegate* delegate);
    virtual VoGameDelegate* Delegate();
    virtual void SetKeyboardEnabled(bool enabled);
    virtual bool KeyboardEnabled();
    virtual void SetUpdateRate(int hz);
    virtual int UpdateRate();
    virtual bool Started();
    virtual bool Suspended();

    virtual int Millisecs();
    // Fills year, month, day, hour, minute, second, 0 (as many as the array holds).
    virtual void GetDate(Array<int> date);

    // Platform services; neutral here (0, false, null, the empty array, or the path
    // unchanged) and overridden by the windowed host.
    virtual int CountJoysticks(bool update);
    virtual bool PollJoystick(int port, Array<float> joyx, Array<float> joyy, Array<float> joyz,
                              Array<bool> buttons);
    virtual void OpenUrl(const String& url);
    virtual void SetMouseVisible(bool visible);
    virtual int GetDeviceWidth();
    virtual int GetDeviceHeight();
    virtual void SetDeviceWindow(int width, int height, int flags);
    virtual Array<VoDisplayMode*> GetDisplayModes();
    virtual VoDisplayMode* GetDesktopMode();
    virtual void SetSwapInterval(int interval);
    virtual String PathToFilePath(const String& path);
    virtual unsigned char* LoadImageData(const String& path, int* width, int* height, int* depth);
    // Runs `job` on a thread with an OpenGL context sharing the window's objects, jobs
    // in order; false (here always) when there is none and the caller does the work.
    virtual bool PostGraphicsJob(std::function<void()> job);
    // The same picture decoded in the background, `finish` run over its bytes once
    // decoded (here at once through LoadImageData, so it is done on return).
    virtual std::unique_ptr<VoImageDecode> DecodeImage(const String& path,
                                                       void (*finish)(unsigned char*, int, int, int));
    virtual unsigned char* LoadAudioData(const String& path, int* length, int* channels, int* format,
                                         int* hertz);
    // The same sound decoded a slice at a time (null here, as LoadAudioData is).
    virtual std::unique_ptr<VoAudioStream> OpenAudioStream(const String& path);

    // Files and persisted state (defined in host/file*.cpp).
    virtual int SaveState(const String& state);  // 0, or -1 (cannot create), -2 (short write)
    virtual String LoadState();
    virtual String LoadString(const String& path);
    virtual FILE* OpenFile(const String& path, const String& mode);  // mode "rb" or "wb"
    // The whole file as a block the caller owns; its length in *plength.
    virtual unsigned char* LoadData(const String& path, int* plength);

    // An exception escaped an event: prints "Lumo Runtime Error : Uncaught Lumo Exception"
    // and ends the process with exit code -1. The exception is not inspected.
    [[noreturn]] virtual void Die(ThrowableObject* ex);
    // The collection point: marks the delegate at once, then one collector step.
    virtual void gc_collect();

    // Event wrappers.           Guard:
    virtual void StartGame();    // not yet started (sets the started flag)
    virtual void SuspendGame();  // started, not suspended (sets the suspended flag)
    virtual void ResumeGame();   // started and suspended (clears it)
    virtual void UpdateGame();   // started, not suspended
    virtual void RenderGame();   // started
    virtual void KeyEvent(int event, int data);
    virtual void MouseEvent(int event, int data, float x, float y);
    virtual void TouchEvent(int event, int data, float x, float y);
    virtual void MotionEvent(int event, int data, float x, float y, float z);
    virtual void DiscardGraphics();

 protected:
    // Runs one delegate call inside the exception guard, then the collection step.
    template <class Call>
    void Deliver(Call call) {
        try {
            if (m_delegate) call(m_delegate);
        } catch (ThrowableObject* ex) {
            Die(ex);
        }
        gc_collect();
    }

    VoGameDelegate* m_delegate = nullptr;  // marked by gc_collect, not a root
    bool m_keyboardEnabled = false;        // stored and reported only
    int m_updateRate = 0;                  // updates per second; 0: one per displayed frame
    bool m_started = false;                // set once by StartGame, never cleared
    bool m_suspended = false;
};

// The process's command line, stored at start-up for the application; not interpreted.
extern int argc;
extern char** argv;

// Defined by the program that links the host (the game's main.cpp, each test program):
// voInit sets every module's globals, voMain creates the application object, which
// installs its delegate in the host.
int voInit();
int voMain();

// The standard entry sequence: stores the command line, installs the fatal-signal
// handler, sets the character-type locale, starts the collector around voInit and runs
// voMain. Returns 0; does not run the main loop. The host object must exist.
int vo_std_main(int argc, char** argv);
