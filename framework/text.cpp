// Text layout of the framework: measures, aligns and walks the text glyph by glyph and
// queues each visible glyph as an image record of the font slot. It allocates nothing;
// drawing the records is the replay's job (framework/screen.cpp).
#include "framework/text.h"

#include <string>

#include "framework/draw.h"
#include "framework/globals.h"
#include "app/app.h"
#include "runtime/math.h"

namespace {

// Font frames of the control-button icons. The blinking frame replaces the base frame
// on a game pad while the clock is in the first 200 ms of every 500; 0 never blinks.
struct IconRow {
  char code;
  int base;
  int blink;
};
constexpr IconRow kIcons[] = {
    {'A', 107, 104}, {'D', 108, 104}, {'E', 103, 0},   {'F', 104, 0},   {'I', 99, 109},
    {'J', 96, 109},  {'K', 97, 109},  {'L', 98, 109},  {'O', 101, 110}, {'Q', 102, 0},
    {'S', 106, 104}, {'U', 100, 110}, {'W', 105, 104},
};
constexpr int kKeyboardIconShift = 16;  // keyboard icons sit 16 frames after the pad ones
constexpr int kBlinkPeriodMs = 500;
constexpr int kBlinkOnMs = 200;

constexpr int kFirstGlyph = 32;     // frame n shows character n + 32
constexpr int kLastKerned = 141;    // characters 32..141 use the advance table
constexpr int kPenAdvance = 28;     // a glyph's offset K is its advance minus this
constexpr int kFixedOffset = 32;    // offset of every glyph of the fixed-width font
constexpr int kFixedMeasure = 64;   // width of every glyph of the fixed-width font
constexpr int kIconOffset = 28;     // icons advance 56
constexpr int kIconMeasure = 30;    // ... but are measured as 30
constexpr int kLineRise = 44;       // line pitch is (K + 44) with K of the backslash
constexpr int kMaxFrame = 127;
constexpr float kCullMargin = 128;  // glyphs this far off screen are still queued

}  // namespace

int vo_kelp__IconFrame(int code) {
  for (const IconRow& row : kIcons) {
    if (row.code != code) continue;
    if (vo_kelp_KeyPadMouse == 1 && row.blink != 0 && vo_app_Millisecs() % kBlinkPeriodMs < kBlinkOnMs) {
      return row.blink;
    }
    return row.base + (vo_kelp_KeyPadMouse == 0 ? kKeyboardIconShift : 0);
  }
  return code + (vo_kelp_KeyPadMouse == 0 ? kKeyboardIconShift : 0);
}

int vo_kelp_Text(float x, float y, const String& text, float alignX, float alignY, float wavePhase,
                 float waveHeight) {
  const int font = vo_kelp_KELP_Font;
  if (font == 0) return 0;
  const Array<float>& style = vo_kelp_KELP_DrawStyle;
  const Array<int>& kern = vo_kelp_KELP_FontKern;
  const float sx = style[kStyleSizeX];
  const float sy = style[kStyleSizeY];
  const int r = static_cast<int>(style[kStyleRot]);
  const bool fixed = font == kFixedWidthFont;

  // The text is laid out with one leading space; index 0 is that space.
  const int n = text.Length() + 1;
  auto at = [&text](int i) { return i == 0 ? ' ' : text[i - 1]; };
  auto offset = [&](int ch) {
    if (fixed) return kFixedOffset;
    return ch >= kFirstGlyph && ch <= kLastKerned ? kern[ch - kFirstGlyph] - kPenAdvance : 0;
  };

  // Width for the alignment: every character but the last, truncated after each step.
  // Right-aligned text measures its last character too, so that it ends at its point
  // as right alignment promises: without it the last glyph would stand half beyond
  // the point, and past the screen edge for the texts that sit at it.
  const int measured = alignX == 2 ? n : n - 1;
  int w = 0;
  for (int i = 0; i < measured; ++i) {
    const int ch = at(i);
    float add = 0;
    if (ch == kTextEscape) {
      add = kIconMeasure * sx;
      ++i;
    } else if (fixed) {
      add = kFixedMeasure * sx;
    } else if (ch >= kFirstGlyph && ch <= kLastKerned) {
      add = static_cast<float>(kern[ch - kFirstGlyph]) * sx;
    }
    w = static_cast<int>(static_cast<float>(w) + add);
  }

  const float k = (alignY - 1) * 0.5f;
  const float fr = static_cast<float>(r);
  const float lineX = x + 0.5f * alignX * static_cast<float>(w) * vo_math_Sin(-90 - fr) +
                      k * kLineRise * sx * vo_math_Sin(-fr);
  const float lineY = y - 0.5f * alignX * static_cast<float>(w) * vo_math_Cos(-90 - fr) -
                      k * kLineRise * sy * vo_math_Cos(-fr);
  const float along = vo_math_Sin(90 - fr);   // pen step per unit of advance, x
  const float across = vo_math_Cos(90 - fr);  // ... and y
  const float breakX = vo_math_Sin(180 - fr);
  const float breakY = vo_math_Cos(180 - fr);

  const float margin = kCullMargin + static_cast<float>(vo_kelp_overscan);
  const float left = -margin;
  const float top = -margin;
  const float right = static_cast<float>(vo_kelp_jscrw) + margin;
  const float bottom = static_cast<float>(vo_kelp_jscrh) + margin;

  float penX = lineX;
  float penY = lineY;
  int line = 0;
  for (int i = 0; i < n; ++i) {
    const int ch = at(i);
    int K = offset(ch);
    int frame = ch - kFirstGlyph;
    if (ch == kTextEscape) {
      ++i;
      K = kIconOffset;
      frame = i < n ? vo_kelp__IconFrame(at(i)) : 0;  // a trailing escape shows nothing
    } else if (ch == '\\' && i + 1 < n && at(i + 1) == 'n') {
      ++i;
      ++line;
      const float g = static_cast<float>(line);
      penX = lineX + breakX * g * static_cast<float>(K + kPenAdvance) * sy +
             static_cast<float>(K + kLineRise) * sx * along;
      penY = lineY - breakY * static_cast<float>(K + kLineRise) * sy * g;
      continue;
    } else if (ch == 0) {
      continue;
    }
    if (frame >= 1 && frame <= kMaxFrame && penX >= left && penX <= right && penY >= top && penY <= bottom) {
      const float glyphY = waveHeight > 0 ? penY + waveHeight * vo_math_Sin(penX * 0.5f + wavePhase) : penY;
      vo_kelp_DrawImg(font, penX, glyphY, frame);  // only font slots 1..99 are queued
    }
    penX += static_cast<float>(K + kPenAdvance) * sx * along;
    penY -= static_cast<float>(K + 21) * sx * across;
  }
  return static_cast<int>(penX);
}

String vo_kelp_rstr(const String& text, int width, const String& pad) {
  constexpr int kPadCopies = 24;
  std::u16string s;
  s.reserve(static_cast<size_t>(kPadCopies * pad.Length() + text.Length()));
  for (int i = 0; i < kPadCopies; ++i) s.append(pad.Data(), static_cast<size_t>(pad.Length()));
  s.append(text.Data(), static_cast<size_t>(text.Length()));
  const int len = static_cast<int>(s.size());
  const int take = width < len ? width : len;
  if (take <= 0) return String();
  return String(s.data() + (len - take), take);
}
