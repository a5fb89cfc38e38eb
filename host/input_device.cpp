// The input device's press rule and per-update bookkeeping. A key is hit once per
// press, however long it is held: auto-repeat presses find it already down. Hits and
// characters live for exactly one update:
//
//   events:   press A ....... repeat A ... repeat A ....... release A
//   update:          |  hit(A)=1  |  hit(A)=0  |  hit(A)=0  |  down(A)=false
//   chars:              'a'          'a'         'a'        (one per press/repeat)
//
// The left mouse button and touch 0 are one pointer: each press marks both.
#include "host/input_device.h"

#include "host/game.h"

// Turns key, mouse, touch and joystick input into one table of down flags, with hit counts and a
// character queue beside it. Events go through Press and Release as they arrive; joystick buttons
// are polled in p_BeginUpdate, which has to run before the game reads input. p_EndUpdate clears
// hits and characters but keeps the down flags, so it belongs after those reads. A new device
// needs m_new before its first update, because polling uses the joystick states created there.
c_JoyState* c_JoyState::m_new() {
    m_joyx = Array<float>(2);
    m_joyy = Array<float>(2);
    m_joyz = Array<float>(2);
    m_buttons = Array<bool>(c_InputDevice::kJoyButtons);
    return this;
}

void c_JoyState::mark() {
    Object::mark();
    gc_mark_fields(m_joyx, m_joyy, m_joyz, m_buttons);
}

c_InputDevice::c_InputDevice()
    : m_joyStates(kJoyPorts),
      m_keyDown(kKeyCount),
      m_keyHitQueue(kHitQueueSize),
      m_keyHit(kKeyCount),
      m_charQueue(kCharQueueSize),
      m_touchX(kTouchCount),
      m_touchY(kTouchCount) {}

c_InputDevice* c_InputDevice::m_new() {
    for (int port = 0; port < kJoyPorts; ++port) m_joyStates[port] = (new c_JoyState)->m_new();
    return this;
}

void c_InputDevice::mark() {
    Object::mark();
    // An array left out here could be freed by a collection while the device still uses it.
    gc_mark_fields(m_joyStates, m_keyDown, m_keyHitQueue, m_keyHit, m_charQueue, m_touchX, m_touchY);
}

void c_InputDevice::p_PutKeyHit(int code) {
    // A hit that finds the queue full is dropped uncounted: p_EndUpdate resets just the codes in
    // the queue, so a count without an entry would carry over into later updates.
    if (m_keyHitPut >= kHitQueueSize) return;
    m_keyHit[code] += 1;
    m_keyHitQueue[m_keyHitPut++] = code;
}

void c_InputDevice::Press(int code) {
    if (!ValidCode(code) || m_keyDown[code]) return;
    m_keyDown[code] = true;
    p_PutKeyHit(code);
    // The linked key is marked and hit even when it is already down.
    int linked = code == kMouseLeft ? kTouchBase : code == kTouchBase ? kMouseLeft : 0;
    if (linked) {
        m_keyDown[linked] = true;
        p_PutKeyHit(linked);
    }
}

void c_InputDevice::Release(int code) {
    if (!ValidCode(code)) return;
    m_keyDown[code] = false;
    // Releasing either half of the shared pointer clears both, as Press set both.
    if (code == kMouseLeft) m_keyDown[kTouchBase] = false;
    if (code == kTouchBase) m_keyDown[kMouseLeft] = false;
}

void c_InputDevice::SetTouch(int finger, float x, float y) {
    if (finger < 0 || finger >= kTouchCount) return;
    m_touchX[finger] = x;
    m_touchY[finger] = y;
    // p_MouseEvent also comes here with finger 0, so the mouse and touch 0 positions move
    // together.
    if (finger == 0) {
        m_mouseX = x;
        m_mouseY = y;
    }
}

void c_InputDevice::p_KeyEvent(int event, int data) {
    switch (event) {
        case 1:
            Press(data);
            break;
        case 2:
            Release(data);
            break;
        case 3:
            if (m_charPut < kCharQueueSize) m_charQueue[m_charPut++] = data;
            break;
        default:
            break;
    }
}

void c_InputDevice::p_MouseEvent(int event, int data, float x, float y) {
    switch (event) {
        case 4:
            // Button 0 becomes code 1, the same shift vo_input_MouseDown applies.
            Press(data + 1);
            SetTouch(0, x, y);
            break;
        case 5:
            Release(data + 1);
            break;
        case 6:
            SetTouch(0, x, y);
            break;
        default:
            break;
    }
}

void c_InputDevice::p_TouchEvent(int event, int data, float x, float y) {
    // Checked before the sum, or a finger outside the range would mark a code that is not a touch.
    if (data < 0 || data >= kTouchCount) return;
    switch (event) {
        case 7:
            Press(kTouchBase + data);
            SetTouch(data, x, y);
            break;
        case 8:
            Release(kTouchBase + data);
            break;
        case 9:
            SetTouch(data, x, y);
            break;
        default:
            break;
    }
}

void c_InputDevice::p_MotionEvent(int event, int, float x, float y, float z) {
    if (event != 10) return;
    m_accelX = x;
    m_accelY = y;
    m_accelZ = z;
}

void c_InputDevice::p_BeginUpdate() {
    VoGame* host = VoGame::_game;
    if (!host) return;
    for (int port = 0; port < kJoyPorts; ++port) {
        c_JoyState* state = m_joyStates[port];
        // Polling stops at the first port that reports nothing, so a joystick after a gap is not
        // read.
        if (!host->PollJoystick(port, state->m_joyx, state->m_joyy, state->m_joyz, state->m_buttons)) break;
        for (int b = 0; b < kJoyButtons; ++b) {
            const int code = kJoyBase + port * kJoyButtons + b;
            // Only the change from up to down is a hit: a button held for three updates hits in
            // the first and is merely down in the next two.
            if (!state->m_buttons[b]) {
                m_keyDown[code] = false;
            } else if (!m_keyDown[code]) {
                m_keyDown[code] = true;
                p_PutKeyHit(code);
            }
        }
    }
}

void c_InputDevice::p_EndUpdate() {
    // A code hit twice has two entries and is simply zeroed twice.
    for (int i = 0; i < m_keyHitPut; ++i) m_keyHit[m_keyHitQueue[i]] = 0;
    m_keyHitPut = 0;
    m_charGet = 0;
    m_charPut = 0;
}

bool c_InputDevice::p_KeyDown(int code) { return ValidCode(code) && m_keyDown[code]; }
int c_InputDevice::p_KeyHit(int code) { return ValidCode(code) ? int(m_keyHit[code]) : 0; }

// With 'a' and 'b' queued, three calls return 97, 98 and 0.
int c_InputDevice::p_GetChar() { return m_charGet < m_charPut ? int(m_charQueue[m_charGet++]) : 0; }

float c_InputDevice::p_MouseX() { return m_mouseX; }
float c_InputDevice::p_MouseY() { return m_mouseY; }
float c_InputDevice::p_TouchX(int index) { return index >= 0 && index < kTouchCount ? float(m_touchX[index]) : 0.0f; }
float c_InputDevice::p_TouchY(int index) { return index >= 0 && index < kTouchCount ? float(m_touchY[index]) : 0.0f; }
// Makes no range check of its own; JoyIndexValid in host/input.cpp limits the index to 0-1 and the
// port to the existing states.
float c_InputDevice::p_JoyX(int index, int port) { return m_joyStates[port]->m_joyx[index]; }
float c_InputDevice::p_JoyY(int index, int port) { return m_joyStates[port]->m_joyy[index]; }
