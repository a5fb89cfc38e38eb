// The game's sprite palette: one letter per colour, used by the ASCII-art sprite
// tables. Lower case is the bright tone, upper case the dark tone of the same hue.
// Colours were chosen to stand out on black and on the dark red, green and blue
// backgrounds of the microgames; 'k' is the outline colour.
#pragma once

#include "tools/datagen/canvas.h"

namespace datagen {

struct PaletteEntry {
  char key;
  Rgba colour;
  const char* name;
};

inline constexpr PaletteEntry kPalette[] = {
    {'.', {0, 0, 0, 0}, "transparent"},
    {'k', {20, 16, 30}, "outline"},
    {'K', {64, 60, 86}, "dark grey"},
    {'g', {146, 150, 176}, "grey"},
    {'w', {244, 242, 255}, "white"},
    {'r', {255, 64, 84}, "red"},
    {'R', {168, 24, 50}, "dark red"},
    {'o', {255, 146, 44}, "orange"},
    {'O', {186, 84, 30}, "dark orange"},
    {'y', {255, 228, 78}, "yellow"},
    {'Y', {204, 158, 34}, "gold"},
    {'l', {124, 240, 76}, "lime"},
    {'L', {46, 160, 64}, "green"},
    {'c', {72, 236, 255}, "cyan"},
    {'C', {26, 148, 184}, "teal"},
    {'b', {90, 132, 255}, "blue"},
    {'B', {44, 62, 172}, "navy"},
    {'p', {230, 72, 255}, "magenta"},
    {'P', {140, 44, 204}, "purple"},
    {'m', {255, 128, 204}, "pink"},
    {'n', {164, 104, 62}, "brown"},
    {'N', {104, 60, 40}, "dark brown"},
    {'s', {255, 204, 158}, "peach"},
};

// The colour of a palette letter; an unknown letter is a generator bug and aborts.
Rgba PaletteColour(char key);

}  // namespace datagen
