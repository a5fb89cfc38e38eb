// The windowless host for deterministic tests: the same event wrappers, guards and
// collection steps as the windowed host, a clock that moves only when told to, and no
// window, OpenGL context or window-system events. Tests drive it update by update:
//
//   VoHeadlessGame host;          // becomes VoGame::_game
//   host.SetDelegate(delegate);   // or let voMain / the application install it
//   host.Start();                 // the start event
//   host.KeyDown(VoKey::Enter);   // input between updates, as the callbacks would send it
//   host.Step();                  // exactly one update, then the clock moves one period on
//   host.Render();                // one render
//
// Pass() runs one full main-loop pass (render, sleep until due, focus, catch-up) with
// the same pacing code as the windowed host; sleeping moves the clock at once.
#pragma once

#include <bitset>

#include "host/key_codes.h"
#include "host/loop_game.h"

class VoHeadlessGame : public VoLoopGame {
 public:
    static constexpr double kDefaultFrameTime = 1.0 / 60.0;  // a Step at update rate 0

    VoHeadlessGame(int width = 640, int height = 480);

    // ---- clock ----
    double GetTime() override { return m_time; }
    void Sleep(double seconds) override;       // moves the clock; nothing blocks
    void SetTime(double seconds) { m_time = seconds; }
    void Advance(double seconds) { m_time += seconds; }
    double Time() const { return m_time; }
    double SleptTime() const { return m_slept; }  // total passed to Sleep
    // The calendar: the real date and time of day, until SetDate makes it stand still
    // at the given one (a program that must behave the same at any hour).
    void SetDate(int year, int month, int day, int hour, int minute, int second);
    void GetDate(Array<int> date) override;

    // ---- driving ----
    void Start() { StartGame(); }
    // One update at the current time, then the clock moves one update period on
    // (kDefaultFrameTime at update rate 0).
    void Step();
    void Step(int count);
    void Render() { RenderGame(); }
    // One main-loop pass with the host's pacing (see VoLoopGame::RunPass).
    void Pass() { RunPass(); }
    // Focus as the window system would report it at the next event processing.
    void SetFocused(bool focused) { m_focused = focused; }

    // ---- input, shaped as the window callbacks send it ----
    void KeyDown(int code) { KeyEvent(c_VoGameEvent::KeyDown, code); }
    void KeyUp(int code) { KeyEvent(c_VoGameEvent::KeyUp, code); }
    void KeyChar(int chr) { KeyEvent(c_VoGameEvent::KeyChar, chr); }
    // A key press as a keyboard makes it: the key down, then its control character if
    // it has one (see VoKeyToChar). Typed characters come separately with Type.
    void PressKey(int code);
    void Type(const String& text);  // one KeyChar per unit
    void MouseMove(float x, float y) { MouseEvent(c_VoGameEvent::MouseMove, -1, x, y); }
    void MouseDown(int button, float x, float y) { MouseEvent(c_VoGameEvent::MouseDown, button, x, y); }
    void MouseUp(int button, float x, float y) { MouseEvent(c_VoGameEvent::MouseUp, button, x, y); }
    void CloseWindow();  // the close button: close key down and up

    // Key codes down as delivered through KeyEvent (released on SetDeviceWindow).
    bool IsKeyDown(int code) const { return code > 0 && code < VoKey::Count && m_keysDown[code]; }

    // ---- the device "window" ----
    int GetDeviceWidth() override { return m_width; }
    int GetDeviceHeight() override { return m_height; }
    // Records the request, releases held keys like a window re-creation, takes the size.
    void SetDeviceWindow(int width, int height, int flags) override;
    void Resize(int width, int height);  // the window-size callback: size only, no event
    int WindowFlags() const { return m_flags; }
    int WindowsCreated() const { return m_windows; }

    void KeyEvent(int event, int data) override;
    void gc_collect() override;

    // ---- counters ----
    int Swaps() const { return m_swaps; }
    int Collections() const { return m_collections; }  // collection steps run

 protected:
    void SwapBuffers() override { ++m_swaps; }
    void ProcessEvents(bool) override {}  // input is sent directly; never blocks
    bool WindowFocused() override { return m_focused; }

 private:
    double m_time = 0;
    double m_slept = 0;
    bool m_fixedDate = false;
    int m_date[7] = {};  // year, month, day, hour, minute, second, 0
    bool m_focused = true;
    int m_width;
    int m_height;
    int m_flags = 0;
    int m_windows = 0;
    int m_swaps = 0;
    int m_collections = 0;
    std::bitset<VoKey::Count> m_keysDown;
};
