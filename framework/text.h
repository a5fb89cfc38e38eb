// Text of the framework: glyph-by-glyph layout with the font slot's advance table,
// alignment, rotation, line breaks, a wave and inline control-button icons, each glyph
// queued as one image record. The records themselves are framework/screen.h.
#pragma once

#include "runtime/string.h"

inline constexpr int kTextEscape = 172;  // followed by an icon code (A, D, E, F, I, ... W)

// Lays out text with the current font slot and style and returns the final pen x,
// truncated. alignX 0/1/2 puts x at the left end, the middle or the right end; alignY 1
// centres on y, 0 puts the glyph centres 22 * sizeY below y, 2 above. The two-character
// sequence backslash, n breaks the line. No font (vo_kelp_KELP_Font = 0): nothing, 0.
int vo_kelp_Text(float x, float y, const String& text, float alignX = 0, float alignY = 0,
                 float wavePhase = 0, float waveHeight = 0);

// The last min(width, length) characters of 24 copies of pad followed by text:
// vo_kelp_rstr("42", 5, "0") is "00042".
String vo_kelp_rstr(const String& text, int width, const String& pad);

// The font frame shown for an icon code after the escape character, which depends on
// the last control method and, on a pad, blinks with the clock.
int vo_kelp__IconFrame(int code);
