// Style calls and shapes of the framework: each changes the draw style or queues one
// record. Replaying the records is framework/screen.cpp; text is framework/text.cpp.
#include "framework/draw.h"

#include "framework/globals.h"
#include "framework/screen.h"
#include "runtime/math.h"

namespace {

// Palette factors of vo_kelp_Ink, colour numbers 1..9; anything else is kGrey.
struct InkRow {
  float r, g, b;
};
constexpr InkRow kInk[] = {
    {1.0f, 0.1f, 0.1f},  // 1 red
    {1.0f, 0.5f, 0.1f},  // 2 orange
    {1.0f, 1.0f, 0.1f},  // 3 yellow
    {0.1f, 1.0f, 0.1f},  // 4 green
    {0.1f, 1.0f, 1.0f},  // 5 cyan
    {0.1f, 0.1f, 1.0f},  // 6 blue
    {0.5f, 0.1f, 1.0f},  // 7 violet
    {1.0f, 0.1f, 0.5f},  // 8 pink
    {1.0f, 1.0f, 1.0f},  // 9 white
};
constexpr InkRow kGrey = {0.3f, 0.3f, 0.3f};

}  // namespace

float vo_kelp__Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

void vo_kelp__Wheel(float angle, float amplitude, float brightness, float rgb[3]) {
  const float a = amplitude * 0.5f;
  const float m = brightness - 1.0f;
  for (int i = 0; i < 3; ++i) {
    rgb[i] = vo_kelp__Clamp((vo_math_Cos(angle + 120.0f * static_cast<float>(i)) * a + 0.5f + m) * 255.0f, 0, 255);
  }
}

void vo_kelp_SetCol(float r, float g, float b, float alpha) {
  Array<float>& s = vo_kelp_KELP_DrawStyle;
  s[kStyleRed] = vo_kelp__Clamp(r, 0, 255);
  s[kStyleGreen] = vo_kelp__Clamp(g, 0, 255);
  s[kStyleBlue] = vo_kelp__Clamp(b, 0, 255);
  const float a = alpha == static_cast<float>(kKeepAlpha) ? s[kStyleAlpha] : alpha;
  s[kStyleAlpha] = vo_kelp__Clamp(a, 0, 1);
}

void vo_kelp_Alpha(float a) { vo_kelp_KELP_DrawStyle[kStyleAlpha] = vo_kelp__Clamp(a, 0, 1); }

void vo_kelp_SetSize(float x, float y) {
  vo_kelp_KELP_DrawStyle[kStyleSizeX] = x;
  vo_kelp_KELP_DrawStyle[kStyleSizeY] = y == static_cast<float>(kSameAsX) ? x : y;
}

void vo_kelp_SetRot(float degrees) { vo_kelp_KELP_DrawStyle[kStyleRot] = degrees; }

void vo_kelp_Ink(int colour, float brightness) {
  const InkRow& f = colour >= 1 && colour <= 9 ? kInk[colour - 1] : kGrey;
  Array<float>& s = vo_kelp_KELP_DrawStyle;
  s[kStyleRed] = vo_kelp__Clamp(f.r * brightness * 255.0f, 0, 255);
  s[kStyleGreen] = vo_kelp__Clamp(f.g * brightness * 255.0f, 0, 255);
  s[kStyleBlue] = vo_kelp__Clamp(f.b * brightness * 255.0f, 0, 255);
}

void vo_kelp_InkRot(float angle, float amplitude, float brightness) {
  float rgb[3];
  vo_kelp__Wheel(angle, amplitude, brightness, rgb);
  vo_kelp_KELP_DrawStyle[kStyleRed] = rgb[0];
  vo_kelp_KELP_DrawStyle[kStyleGreen] = rgb[1];
  vo_kelp_KELP_DrawStyle[kStyleBlue] = rgb[2];
}

void vo_kelp_Rect(float x, float y, float w, float h, float alignX, float alignY) {
  float* r = vo_kelp__Queue(kCmdRect);
  if (!r) return;
  r[kRecX] = x - w * alignX * 0.5f;
  r[kRecY] = y - h * alignY * 0.5f;
  r[kRecFrame] = w;
  r[kRecH] = h;
}

void vo_kelp_Triangle(float x1, float y1, float x2, float y2, float x3, float y3) {
  float* r = vo_kelp__Queue(kCmdTriangle);
  if (!r) return;
  r[kRecX] = x1;
  r[kRecY] = y1;
  r[kRecFrame] = x2;
  r[kRecH] = y2;
  r[kRecX3] = x3;
  r[kRecY3] = y3;
}

void vo_kelp_Line(float x1, float y1, float x2, float y2) {
  float* r = vo_kelp__Queue(kCmdLine);
  if (!r) return;
  r[kRecX] = x1;
  r[kRecY] = y1;
  r[kRecFrame] = x2;
  r[kRecH] = y2;
}

void vo_kelp_DrawImg(int slot, float x, float y, int frame) {
  if (slot < 1 || slot > kDrawableSlotMax) return;
  float* r = vo_kelp__Queue(kCmdImage);
  if (!r) return;
  // A slot that was never loaded has a frame count of 0; count it as one frame rather
  // than dividing by zero (the replay does the same fix-up before drawing).
  const int frames = vo_kelp_KELP_ImgD[slot] > 0 ? vo_kelp_KELP_ImgD[slot] : 1;
  r[kRecSlot] = static_cast<float>(slot);
  r[kRecX] = x;
  r[kRecY] = y;
  r[kRecFrame] = static_cast<float>(frame % frames);
}
