// The per-update input state: which keys, mouse buttons, touches and joystick buttons
// are down, how often each was hit since the last update, the typed characters, the
// pointer and touch positions and up to four joysticks. Events come from the
// application's delegate; key translation and the window callbacks belong to the host.
#pragma once

#include "runtime/array.h"
#include "runtime/object.h"

// One joystick port: two sticks (index 0 and 1) of x, y and a trigger z, 32 buttons.
class c_JoyState : public Object {
 public:
    Array<float> m_joyx;
    Array<float> m_joyy;
    Array<float> m_joyz;
    Array<bool> m_buttons;

    c_JoyState* m_new();
    void mark() override;
};

class c_InputDevice : public Object {
 public:
    static constexpr int kKeyCount = 512;      // codes 1-511 are valid
    static constexpr int kHitQueueSize = 33;   // hits recorded per update
    static constexpr int kCharQueueSize = 32;  // characters queued per update
    static constexpr int kTouchCount = 32;
    static constexpr int kJoyPorts = 4;
    static constexpr int kJoyButtons = 32;

    // Key codes shared with the host's key table.
    static constexpr int kMouseLeft = 1;
    static constexpr int kJoyBase = 256;    // 256 + 32 * port + button
    static constexpr int kTouchBase = 384;  // 384 + finger

    Array<c_JoyState*> m_joyStates;
    Array<bool> m_keyDown;
    int m_keyHitPut = 0;
    Array<int> m_keyHitQueue;
    Array<int> m_keyHit;
    int m_charGet = 0;
    int m_charPut = 0;
    Array<int> m_charQueue;
    float m_mouseX = 0;
    float m_mouseY = 0;
    Array<float> m_touchX;
    Array<float> m_touchY;
    float m_accelX = 0;
    float m_accelY = 0;
    float m_accelZ = 0;

    c_InputDevice();
    c_InputDevice* m_new();  // creates the four joystick states
    void mark() override;

    // Event codes are the host's game-event codes (1 key down ... 10 motion).
    void p_KeyEvent(int event, int data);
    void p_MouseEvent(int event, int data, float x, float y);
    void p_TouchEvent(int event, int data, float x, float y);
    void p_MotionEvent(int event, int data, float x, float y, float z);
    void p_PutKeyHit(int code);

    void p_BeginUpdate();  // polls the joysticks through the host
    void p_EndUpdate();    // forgets this update's hits and characters

    bool p_KeyDown(int code);
    int p_KeyHit(int code);
    // The next character typed since the last update, or 0 when none is left.
    int p_GetChar();
    float p_MouseX();
    float p_MouseY();
    float p_TouchX(int index);
    float p_TouchY(int index);
    float p_JoyX(int index, int port);  // unchecked index and port
    float p_JoyY(int index, int port);

 private:
    static bool ValidCode(int code) { return code > 0 && code < kKeyCount; }
    void Press(int code);
    void Release(int code);
    void SetTouch(int finger, float x, float y);
};
