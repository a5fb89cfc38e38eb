// A delegate that routes host events to an input device the way the application's
// delegate does, and brackets each update with the device's per-update bookkeeping.
// Tests inspect the state from inside the update, where the game would read it.
// InputHostTest: the fixture of a started host with such a delegate.
#pragma once

#include <gtest/gtest.h>

#include <functional>

#include "host/game.h"
#include "host/input.h"

class InputDelegate : public VoGameDelegate {
 public:
    gc_ref<c_InputDevice> m_input;
    std::function<void(c_InputDevice&)> onUpdate;
    std::function<void(int, int)> onKeyEvent;  // every key event, after the device has it

    InputDelegate() {
        m_input = (new c_InputDevice)->m_new();
        vo_input_SetInputDevice(m_input);
    }
    void mark() override {
        VoGameDelegate::mark();
        gc_mark_fields(m_input);
    }

    void UpdateGame() override {
        m_input->p_BeginUpdate();
        if (onUpdate) onUpdate(*m_input);
        m_input->p_EndUpdate();
    }
    void KeyEvent(int event, int data) override {
        m_input->p_KeyEvent(event, data);
        if (onKeyEvent) onKeyEvent(event, data);
    }
    void MouseEvent(int event, int data, float x, float y) override { m_input->p_MouseEvent(event, data, x, y); }
    void TouchEvent(int event, int data, float x, float y) override { m_input->p_TouchEvent(event, data, x, y); }
    void MotionEvent(int event, int data, float x, float y, float z) override {
        m_input->p_MotionEvent(event, data, x, y, z);
    }
};

// A started host of type Host with an InputDelegate installed, one per test.
template <class Host>
class InputHostTest : public ::testing::Test {
 protected:
    void SetUp() override {
        delegate = new InputDelegate;
        host.SetDelegate(delegate);
        host.Start();
    }

    Host host;
    InputDelegate* delegate = nullptr;  // the host's delegate
};

// Every character queued for the current update, in order.
inline std::vector<int> DrainChars(c_InputDevice& in) {
    std::vector<int> chars;
    while (int c = in.p_GetChar()) chars.push_back(c);
    return chars;
}
