// Key translation: window-system key numbers to program key codes, and the control
// characters a key press adds. Checked against the window system's own key constants.
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include "host/glfw_game.h"

namespace {

struct KeyCase {
    int glfwKey;
    int code;
};

TEST(KeyTranslation, MapsWindowSystemKeysToProgramCodes) {
    const KeyCase cases[] = {
        {GLFW_KEY_SPACE, 32},        {GLFW_KEY_APOSTROPHE, 222}, {GLFW_KEY_COMMA, 188},
        {GLFW_KEY_SLASH, 191},       {GLFW_KEY_SEMICOLON, 186},  {GLFW_KEY_GRAVE_ACCENT, 192},
        {GLFW_KEY_0, 48},            {GLFW_KEY_9, 57},           {GLFW_KEY_A, 65},
        {GLFW_KEY_Z, 90},            {GLFW_KEY_ESCAPE, 27},      {GLFW_KEY_ENTER, 13},
        {GLFW_KEY_BACKSPACE, 8},     {GLFW_KEY_DELETE, 46},      {GLFW_KEY_RIGHT, 39},
        {GLFW_KEY_UP, 38},           {GLFW_KEY_PAGE_DOWN, 34},   {GLFW_KEY_END, 35},
        {GLFW_KEY_KP_DECIMAL, 110},  {GLFW_KEY_KP_MULTIPLY, 106}, {GLFW_KEY_KP_ADD, 107},
        {GLFW_KEY_LEFT_SHIFT, 16},   {GLFW_KEY_RIGHT_SHIFT, 16}, {GLFW_KEY_RIGHT_CONTROL, 17},
    };
    for (const KeyCase& c : cases) {
        EXPECT_EQ(VoGlfwGame::TransKey(c.glfwKey), c.code) << "window-system key " << c.glfwKey;
    }
    // Function keys and the keypad digits are runs of consecutive codes.
    for (int i = 0; i < 12; ++i) EXPECT_EQ(VoGlfwGame::TransKey(GLFW_KEY_F1 + i), 112 + i) << "F" << i + 1;
    for (int i = 0; i < 10; ++i) EXPECT_EQ(VoGlfwGame::TransKey(GLFW_KEY_KP_0 + i), 96 + i) << "keypad " << i;
}

TEST(KeyTranslation, IgnoresUnmappedAndOutOfRangeKeys) {
    const int ignored[] = {
        GLFW_KEY_UNKNOWN, 0,  31,  'a', GLFW_KEY_KP_ENTER, GLFW_KEY_KP_EQUAL, GLFW_KEY_LEFT_ALT,
        GLFW_KEY_RIGHT_SUPER, GLFW_KEY_CAPS_LOCK, GLFW_KEY_F13, GLFW_KEY_MENU, 346, 1000,
    };
    for (int key : ignored) EXPECT_EQ(VoGlfwGame::TransKey(key), 0) << "window-system key " << key;
    // Digits and letters are mapped by number, not through the table.
    EXPECT_EQ(kVoTransKeyTable['A'], 0);
}

TEST(KeyTranslation, KeyPressCharacters) {
    const KeyCase cases[] = {
        {VoKey::Backspace, 8},         {VoKey::Tab, 9},       {VoKey::Enter, 13},
        {VoKey::Escape, 27},           {VoKey::Delete, 127},  {VoKey::Right, 0x10000 + 39},
        {VoKey::PageUp, 0x10000 + 33}, {VoKey::Insert, 0x10000 + 45}, {VoKey::Down, 0x10000 + 40},
        {VoKey::Space, 0},             {'A', 0},              {VoKey::Shift, 0},
        {VoKey::F1, 0},                {44, 0},               {VoKey::Close, 0},
    };
    for (const KeyCase& c : cases) EXPECT_EQ(VoGlfwGame::KeyToChar(c.glfwKey), c.code) << "key code " << c.glfwKey;
}

}  // namespace
