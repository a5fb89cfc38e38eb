// The windowless test host (see headless_game.h): a hand-driven clock and direct input
// calls in place of the window system. Event delivery is the shared VoGame wrappers.
#include "host/headless_game.h"

// Stands in for a window system: the caller moves the clock, sends input and asks for updates. The
// key helpers all end in KeyEvent, which notes held codes and then passes the event to VoLoopGame.
// SetDeviceWindow reads those notes to send the missing key-ups.
VoHeadlessGame::VoHeadlessGame(int width, int height) : m_width(width), m_height(height) {}

void VoHeadlessGame::Sleep(double seconds) {
    if (seconds <= 0) return;
    m_time += seconds;
    m_slept += seconds;
}

// The clock moves after the update, so the update sees the time at which its step began. At update
// rate 0, three steps move it 3/60 = 0.05 s.
void VoHeadlessGame::Step() {
    UpdateGame();
    m_time += m_updateRate != 0 ? m_updatePeriod : kDefaultFrameTime;
}

void VoHeadlessGame::Step(int count) {
    for (int i = 0; i < count; ++i) Step();
}

// Sends no key-up, so the code stays down until KeyUp or SetDeviceWindow.
void VoHeadlessGame::PressKey(int code) {
    KeyDown(code);
    if (const int chr = VoKeyToChar(code)) KeyChar(chr);
}

void VoHeadlessGame::Type(const String& text) {
    for (int i = 0; i < text.Length(); ++i) KeyChar(text[i]);
}

void VoHeadlessGame::CloseWindow() {
    KeyDown(VoKey::Close);
    KeyUp(VoKey::Close);
}

void VoHeadlessGame::KeyEvent(int event, int data) {
    // Tracked only for delivered events, as a window tracks keys it has reported.
    if (m_started && data > 0 && data < VoKey::Count) {
        if (event == c_VoGameEvent::KeyDown) m_keysDown.set(data);
        if (event == c_VoGameEvent::KeyUp) m_keysDown.reset(data);
    }
    VoLoopGame::KeyEvent(event, data);
}

void VoHeadlessGame::SetDeviceWindow(int width, int height, int flags) {
    m_focus = false;
    // Goes through KeyUp instead of clearing the bits, so each release also reaches
    // VoLoopGame::KeyEvent, while the old size still stands.
    for (int code = 1; code < VoKey::Count; ++code) {
        if (m_keysDown[code]) KeyUp(code);
    }
    m_flags = flags;
    m_width = width;
    m_height = height;
    ++m_windows;
}

void VoHeadlessGame::Resize(int width, int height) {
    m_width = width;
    m_height = height;
}

void VoHeadlessGame::gc_collect() {
    ++m_collections;
    VoLoopGame::gc_collect();
}

void VoHeadlessGame::SetDate(int year, int month, int day, int hour, int minute, int second) {
    const int fields[7] = {year, month, day, hour, minute, second, 0};
    for (int i = 0; i < 7; ++i) m_date[i] = fields[i];
    m_fixedDate = true;
}

void VoHeadlessGame::GetDate(Array<int> date) {
    if (!m_fixedDate) {
        VoLoopGame::GetDate(date);
        return;
    }
    // A shorter array takes the leading fields: length 3 gets year, month and day.
    const int n = date.Length() < 7 ? date.Length() : 7;
    for (int i = 0; i < n; ++i) date[i] = m_date[i];
}
