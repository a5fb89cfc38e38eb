// The input device driven through the windowless host: the press rule, the linked
// pointer keys, the per-update hit and character queues and their limits, and the
// range checks of the input module's queries.
#include <gtest/gtest.h>

#include <GLFW/glfw3.h>

#include <vector>

#include "host/glfw_game.h"
#include "host/headless_game.h"
#include "host/input.h"
#include "tests/input/input_delegate.h"

namespace {

class InputDeviceTest : public InputHostTest<VoHeadlessGame> {
 protected:
    // Runs one update and hands the device to check while the update runs.
    void Update(const std::function<void(c_InputDevice&)>& check) {
        bool ran = false;
        delegate->onUpdate = [&](c_InputDevice& in) {
            check(in);
            ran = true;
        };
        host.Step();
        delegate->onUpdate = nullptr;
        ASSERT_TRUE(ran);
    }
};

// A window-system key as the host's key callback treats it: translated to a code,
// pressed, and, for the keys that have one, followed by their character.
struct KeyRow {
    int glfwKey;
    int code;  // 0: the key is ignored
    int chr;   // 0: no character of its own
};

constexpr KeyRow kKeyRows[] = {
    {GLFW_KEY_RIGHT, 39, 0x10000 + 39},
    {GLFW_KEY_HOME, 36, 0x10000 + 36},
    {GLFW_KEY_INSERT, 45, 0x10000 + 45},
    {GLFW_KEY_A, 65, 0},  // its character comes from the character callback
    {GLFW_KEY_7, 55, 0},
    {GLFW_KEY_BACKSPACE, 8, 8},
    {GLFW_KEY_ENTER, 13, 13},
    {GLFW_KEY_ESCAPE, 27, 27},
    {GLFW_KEY_DELETE, 46, 127},
    {GLFW_KEY_F1, 112, 0},
    {GLFW_KEY_KP_5, 101, 0},
    {GLFW_KEY_RIGHT_SHIFT, 16, 0},
    {GLFW_KEY_KP_ENTER, 0, 0},
    {GLFW_KEY_LEFT_ALT, 0, 0},
    {GLFW_KEY_CAPS_LOCK, 0, 0},
    {GLFW_KEY_F13, 0, 0},
    {GLFW_KEY_UNKNOWN, 0, 0},
};

TEST_F(InputDeviceTest, WindowSystemKeysBecomeCodesAndCharacters) {
    for (const KeyRow& row : kKeyRows) {
        SCOPED_TRACE(row.glfwKey);
        const int code = VoGlfwGame::TransKey(row.glfwKey);
        EXPECT_EQ(code, row.code);
        if (code) {
            host.KeyDown(code);
            if (int chr = VoGlfwGame::KeyToChar(code)) host.KeyChar(chr);
        }
        Update([&](c_InputDevice& in) {
            if (!row.code) {
                EXPECT_EQ(in.m_keyHitPut, 0);  // nothing at all reached the device
            } else {
                EXPECT_EQ(in.p_KeyHit(row.code), 1);
                EXPECT_TRUE(in.p_KeyDown(row.code));
            }
            EXPECT_EQ(DrainChars(in), row.chr ? std::vector<int>{row.chr} : std::vector<int>{});
        });
        if (code) host.KeyUp(code);
    }
}

// Held keys: one hit in the update after the press; auto-repeat (another key-down
// while down) queues the key's character again but adds no hit.
TEST_F(InputDeviceTest, HeldKeyHitsOnceAndRepeatsOnlyItsCharacter) {
    host.PressKey(VoKey::Backspace);
    host.PressKey(VoKey::Backspace);  // auto-repeat before the first update
    Update([](c_InputDevice& in) {
        EXPECT_EQ(in.p_KeyHit(VoKey::Backspace), 1);
        EXPECT_EQ(DrainChars(in), (std::vector<int>{8, 8}));
    });
    host.PressKey(VoKey::Backspace);
    Update([](c_InputDevice& in) {
        EXPECT_EQ(in.p_KeyHit(VoKey::Backspace), 0);
        EXPECT_TRUE(in.p_KeyDown(VoKey::Backspace));
        EXPECT_EQ(DrainChars(in), (std::vector<int>{8}));
    });
    Update([](c_InputDevice& in) {
        EXPECT_TRUE(in.p_KeyDown(VoKey::Backspace));
        EXPECT_EQ(in.p_GetChar(), 0);
    });
    host.KeyUp(VoKey::Backspace);
    host.PressKey(VoKey::Backspace);
    host.KeyUp(VoKey::Backspace);  // pressed and released between two updates
    Update([](c_InputDevice& in) {
        EXPECT_FALSE(in.p_KeyDown(VoKey::Backspace));
        EXPECT_EQ(in.p_KeyHit(VoKey::Backspace), 1);
    });
}

TEST_F(InputDeviceTest, LeftMouseButtonIsAlsoTouchZero) {
    host.MouseDown(0, 12, 34);
    Update([](c_InputDevice& in) {
        EXPECT_TRUE(vo_input_MouseDown(0));
        EXPECT_TRUE(vo_input_TouchDown(0));
        EXPECT_EQ(vo_input_KeyHit(1), 1);
        EXPECT_EQ(vo_input_KeyHit(384), 1);
        EXPECT_EQ(in.m_keyHitPut, 2);
        EXPECT_EQ(vo_input_MouseX(), 12);
        EXPECT_EQ(vo_input_TouchY(0), 34);
    });
    host.MouseMove(50, 60);  // moves set the pointer and touch 0 without a press
    host.MouseUp(0, 70, 80);  // a release does not move the pointer
    Update([](c_InputDevice&) {
        EXPECT_FALSE(vo_input_MouseDown(0));
        EXPECT_FALSE(vo_input_TouchDown(0));
        EXPECT_EQ(vo_input_MouseX(), 50);
        EXPECT_EQ(vo_input_TouchX(0), 50);
        EXPECT_EQ(vo_input_MouseY(), 60);
    });

    // Touch 0 marks the left button the same way; another finger or button does not.
    host.TouchEvent(c_VoGameEvent::TouchDown, 0, 5, 6);
    host.MouseDown(1, 7, 8);
    host.TouchEvent(c_VoGameEvent::TouchDown, 3, 9, 10);
    Update([](c_InputDevice& in) {
        EXPECT_TRUE(vo_input_MouseDown(0));
        EXPECT_EQ(vo_input_KeyHit(1), 1);
        EXPECT_EQ(vo_input_KeyHit(384), 1);
        EXPECT_TRUE(vo_input_MouseDown(1));
        EXPECT_FALSE(vo_input_KeyDown(385));
        EXPECT_TRUE(vo_input_TouchDown(3));
        EXPECT_EQ(vo_input_TouchX(3), 9);
        EXPECT_EQ(vo_input_MouseX(), 7);  // the last mouse event, not finger 3
        EXPECT_EQ(in.m_keyHitPut, 4);
    });
    host.TouchEvent(c_VoGameEvent::TouchUp, 0, 0, 0);
    Update([](c_InputDevice&) {
        EXPECT_FALSE(vo_input_MouseDown(0));
        EXPECT_FALSE(vo_input_TouchDown(0));
        EXPECT_TRUE(vo_input_TouchDown(3));
    });
}

TEST_F(InputDeviceTest, QueuesHold33HitsAnd32Characters) {
    // 34 different keys in one update: the 34th is down but unhit.
    std::vector<int> keys;
    for (int code = 'A'; code <= 'Z'; ++code) keys.push_back(code);
    for (int code = '0'; code <= '7'; ++code) keys.push_back(code);
    ASSERT_EQ(keys.size(), 34u);
    for (int code : keys) host.KeyDown(code);
    for (int i = 0; i < 33; ++i) host.KeyChar(1000 + i);
    Update([&](c_InputDevice& in) {
        for (int i = 0; i < 33; ++i) EXPECT_EQ(in.p_KeyHit(keys[i]), 1) << i;
        EXPECT_EQ(in.p_KeyHit(keys[33]), 0);
        EXPECT_TRUE(in.p_KeyDown(keys[33]));
        std::vector<int> chars = DrainChars(in);
        ASSERT_EQ(chars.size(), 32u);
        EXPECT_EQ(chars.back(), 1031);
    });
    // The next update starts empty: all counts cleared, room for new hits.
    for (int code : keys) host.KeyUp(code);
    host.KeyDown('7');
    Update([&](c_InputDevice& in) {
        for (int code : keys) EXPECT_EQ(in.p_KeyHit(code), code == '7' ? 1 : 0) << code;
        EXPECT_EQ(in.m_keyHitPut, 1);
    });
}

TEST_F(InputDeviceTest, CodesOutsideTheKeySpaceReadAsUp) {
    host.KeyDown(0);
    host.KeyDown(512);
    host.KeyDown(-5);
    host.MouseDown(600, 1, 1);
    host.TouchEvent(c_VoGameEvent::TouchDown, 40, 1, 1);
    Update([](c_InputDevice& in) {
        EXPECT_EQ(in.m_keyHitPut, 0);
        EXPECT_FALSE(vo_input_KeyDown(0));
        EXPECT_FALSE(vo_input_KeyDown(512));
        EXPECT_FALSE(vo_input_KeyDown(-1));
        EXPECT_EQ(vo_input_KeyHit(0), 0);
        EXPECT_EQ(vo_input_KeyHit(512), 0);
        EXPECT_FALSE(vo_input_MouseDown(-2));
        EXPECT_FALSE(vo_input_MouseDown(511));
        EXPECT_FALSE(vo_input_TouchDown(128));
        EXPECT_FALSE(vo_input_TouchDown(-385));
        EXPECT_EQ(vo_input_TouchX(32), 0);
        EXPECT_EQ(vo_input_TouchY(-1), 0);
        EXPECT_FALSE(vo_input_JoyDown(0, 8));  // 256 | 256 = 512
        EXPECT_FALSE(vo_input_JoyDown(-1, 0));
        EXPECT_EQ(vo_input_JoyX(2, 0), 0);
        EXPECT_EQ(vo_input_JoyY(0, 4), 0);
    });
    // Code 511 is the last valid one (joystick port 3, button 31 reaches 383 only).
    host.KeyDown(511);
    Update([](c_InputDevice&) {
        EXPECT_TRUE(vo_input_KeyDown(511));
        EXPECT_EQ(vo_input_KeyHit(511), 1);
    });
}

TEST_F(InputDeviceTest, MotionEventsStoreAccelerationOnly) {
    host.MotionEvent(c_VoGameEvent::MotionAccel, 0, 0.5f, -1, 2);
    host.MotionEvent(c_VoGameEvent::KeyDown, 0, 9, 9, 9);
    Update([](c_InputDevice& in) {
        EXPECT_EQ(in.m_accelX, 0.5f);
        EXPECT_EQ(in.m_accelY, -1);
        EXPECT_EQ(in.m_accelZ, 2);
        EXPECT_EQ(in.m_keyHitPut, 0);
    });
}

}  // namespace
