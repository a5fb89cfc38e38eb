// The program's key codes (one space of 512 codes shared by keys, mouse buttons,
// joystick buttons and touches) and the translation from window-system key numbers.
// Only data and pure functions live here; the callbacks that use them are in glfw_game.cpp.
#pragma once

#include <array>

// Key codes 1-511. Digits and letters are their upper-case ASCII codes ('0'-'9', 'A'-'Z').
struct VoKey {
    static constexpr int Count = 512;

    static constexpr int MouseLeft = 1;    // mouse button 0
    static constexpr int MouseRight = 2;   // mouse button 1
    static constexpr int MouseMiddle = 3;  // mouse button 2

    static constexpr int Backspace = 8;
    static constexpr int Tab = 9;
    static constexpr int Enter = 13;
    static constexpr int Shift = 16;
    static constexpr int Control = 17;
    static constexpr int Escape = 27;
    static constexpr int Space = 32;
    static constexpr int PageUp = 33;
    static constexpr int PageDown = 34;
    static constexpr int End = 35;
    static constexpr int Home = 36;
    static constexpr int Left = 37;
    static constexpr int Up = 38;
    static constexpr int Right = 39;
    static constexpr int Down = 40;
    static constexpr int Insert = 45;
    static constexpr int Delete = 46;
    static constexpr int Keypad0 = 96;     // keypad 0-9 are 96-105
    static constexpr int F1 = 112;         // F1-F12 are 112-123
    static constexpr int F11 = 122;        // full screen on and off

    static constexpr int JoyBase = 256;    // 256 + 32 * joystick (0-3) + button (0-31)
    static constexpr int JoyStride = 32;
    static constexpr int TouchBase = 384;  // 384 + finger (0-31)
    static constexpr int Back = 416;
    static constexpr int Close = 432;      // the window's close button
};

// One row per mapped window-system key (GLFW key number -> program key code).
// Digits and letters are not listed: they keep their numbers.
struct VoKeyRow {
    int glfwKey;
    int code;
};

inline constexpr VoKeyRow kVoKeyRows[] = {
    {32, 32},                                                      // space
    {34, 222}, {39, 222},                                          // quote, apostrophe
    {44, 188}, {45, 189}, {46, 190}, {47, 191},                    // , - . /
    {59, 186}, {61, 187},                                          // ; =
    {91, 219}, {92, 220}, {93, 221},                               // [ \ ]
    {96, 192}, {126, 192},                                         // grave accent, tilde
    {256, 27}, {257, 13}, {258, 9}, {259, 8},                      // escape, enter, tab, backspace
    {260, 45}, {261, 46},                                          // insert, delete
    {262, 39}, {263, 37}, {264, 40}, {265, 38},                    // right, left, down, up
    {266, 33}, {267, 34}, {268, 36}, {269, 35},                    // page up, page down, home, end
    {290, 112}, {291, 113}, {292, 114}, {293, 115}, {294, 116}, {295, 117},  // F1-F6
    {296, 118}, {297, 119}, {298, 120}, {299, 121}, {300, 122}, {301, 123},  // F7-F12
    {320, 96}, {321, 97}, {322, 98}, {323, 99}, {324, 100},        // keypad 0-4
    {325, 101}, {326, 102}, {327, 103}, {328, 104}, {329, 105},    // keypad 5-9
    {330, 110}, {331, 111}, {332, 106}, {333, 109}, {334, 107},    // keypad . / * - +
    {340, 16}, {344, 16},                                          // left and right shift
    {341, 17}, {345, 17},                                          // left and right control
};

// The byte table indexed by window-system key number; only entries 32-345 are consulted.
inline constexpr int kVoTransKeyTableSize = 346;

constexpr std::array<unsigned char, kVoTransKeyTableSize> VoBuildTransKeyTable() {
    std::array<unsigned char, kVoTransKeyTableSize> table{};
    for (const VoKeyRow& row : kVoKeyRows) table[row.glfwKey] = static_cast<unsigned char>(row.code);
    return table;
}

inline constexpr std::array<unsigned char, kVoTransKeyTableSize> kVoTransKeyTable = VoBuildTransKeyTable();

// Window-system key number -> program key code; 0 for a key the program ignores.
constexpr int VoTransKey(int glfwKey) {
    if ((glfwKey >= '0' && glfwKey <= '9') || (glfwKey >= 'A' && glfwKey <= 'Z')) return glfwKey;
    if (glfwKey < 32 || glfwKey >= kVoTransKeyTableSize) return 0;
    return kVoTransKeyTable[glfwKey];
}

// Alt+Enter is a second full-screen key: an Enter pressed with Alt held is sent as F11
// from its press to its release (the Enter itself never reaches the game, so it cannot
// also pick a menu row). The host's key callback keeps that state.
inline constexpr int kVoGlfwKeyEnter = 257;
inline constexpr int kVoGlfwModAlt = 0x0004;

// The character a key press also types, for the keys that have no character of their
// own in the window system's character callback: editing keys give control characters,
// navigation keys give 0x10000 | code (outside the 16-bit range of typed text).
constexpr int VoKeyToChar(int code) {
    switch (code) {
        case VoKey::Backspace:
        case VoKey::Tab:
        case VoKey::Enter:
        case VoKey::Escape:
            return code;
        case VoKey::Delete:
            return 127;
        default:
            break;
    }
    if ((code >= VoKey::PageUp && code <= VoKey::Down) || code == VoKey::Insert) return 0x10000 | code;
    return 0;
}
