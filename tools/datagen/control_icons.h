// Control-button icons of the text font (frames 96..126), shown inline in text through
// the icon escape. Pad-style icons sit on a round dark badge, keyboard-style icons are
// key caps. Each icon fills the part of its cell that the text layout leaves free for
// it: from 2 pixels right of the pen's common glyph edge to 2 pixels short of the cell.
//
//   pad  key  escape  picture
//    96  112    J     action button 1: face buttons, bottom one lit / key J
//    97  113    K     action button 2: right face button lit / key K
//    98  114    L     action button 3: left face button lit / key L
//    99  115    I     action button 4: top face button lit / key I
//   100  116    U     action button 5: left shoulder lit / key U
//   101  117    O     action button 6: right shoulder lit / key O
//   102  118    Q     menu button: pad start button / Esc key
//   103  119    E     pointer: pad stick / mouse
//   104  120    F     directions: d-pad, none lit / W A S D keys
//   105  121    W     d-pad up lit / key W
//   106  122    S     d-pad down lit / key S
//   107  123    A     d-pad left lit / key A
//   108  124    D     d-pad right lit / key D
//   109  125    -     face buttons, none lit (blink frame of J K L I) / keys I J K L
//   110  126    -     shoulders, none lit (blink frame of U O) / keys U O
// (The blink frame of W A S D is 104, the plain d-pad.)
#pragma once

#include "tools/datagen/sheet.h"

namespace datagen {

inline constexpr int kIconLeft = 24, kIconTop = 13, kIconSize = 38;

void DrawControlIcons(Sheet& font);

}  // namespace datagen
