// The virtual screen, the draw queue and its replay, image and font slots, full-screen
// switching and the settings helpers. The queue is filled by framework/draw.cpp and
// framework/text.cpp; particles and the world update live in their own files.
//
// One frame, as the two host events see it:
//
//   update:  Sprtup = 0 ... queue records ... vo_kelp_Buffer: copy to KELP_Buffer
//   render:  vo_kelp_RenderWorld: background, replay KELP_Buffer, scroll
//
// The render only ever reads KELP_Buffer, so it shows the last complete update however
// often either event runs; an update that queues 15 records or fewer is not copied.
#include "framework/screen.h"

#include <cmath>
#include <cstring>

#include "framework/draw.h"
#include "framework/globals.h"
#include "framework/particles.h"  // vo_kelp_DoParticles, run before the queue is copied
#include "framework/text.h"
#include "graphics/context.h"   // vo_graphics_* drawing API
#include "graphics/image.h"     // c_Image, vo_graphics_LoadImage2
#include "graphics/picture_queue.h"  // pictures loaded over many updates
#include "app/app.h"           // device size, clock, desktop mode, the host

namespace {

constexpr int kImageCentreHandle = 1;  // image flag: handle at the frame's centre
constexpr int kWindowedWidth = 640;
constexpr int kWindowedHeight = 480;
constexpr int kWindowedFlags = 6;      // resizable, decorated
constexpr int kFullscreenFlags = 1;
constexpr float kBackgroundMargin = 128;  // the background overlaps the window by this
constexpr int kStatsPeriodMs = 1000;
constexpr int kAdditiveSelector = 3;   // command 102 with element 11 = 3: additive blend

void ResetStyle() {
  Array<float>& s = vo_kelp_KELP_DrawStyle;
  s[kStyleAlpha] = 1;
  s[kStyleRed] = s[kStyleGreen] = s[kStyleBlue] = 255;
  s[kStyleSizeX] = s[kStyleSizeY] = 1;
  s[kStyleRot] = 0;
  s[kStyleSkewX] = s[kStyleSkewY] = 0;
}

void ReplayRecord(const float* b) {
  vo_graphics_SetAlpha(b[kStyleAlpha]);
  vo_graphics_SetColor(b[kStyleRed], b[kStyleGreen], b[kStyleBlue]);
  switch (static_cast<int>(b[kRecCommand])) {
    case kCmdImage: {
      // Slots that hold no picture (never loaded, or the file was missing) draw nothing.
      const int slot = static_cast<int>(std::floor(b[kRecSlot]));
      if (slot < 0 || slot >= kImgSlots) return;
      c_Image* image = vo_kelp_KELP_Img[slot];
      const int frame = static_cast<int>(std::floor(b[kRecFrame]));
      if (!image || frame < 0 || frame >= image->m_frames.Length()) return;
      vo_graphics_DrawImage2(image, b[kRecX], b[kRecY], b[kStyleRot], b[kStyleSizeX], b[kStyleSizeY], frame);
      return;
    }
    case kCmdRect:
      vo_graphics_DrawRect(b[kRecX], b[kRecY], b[kRecFrame], b[kRecH]);
      return;
    case kCmdOval:
      vo_graphics_DrawOval(b[kRecX], b[kRecY], b[kRecFrame], b[kRecH]);
      return;
    case kCmdTriangle: {
      // One point list for every triangle, so the replay allocates nothing.
      Array<float>& p = vo_kelp__triangle;
      for (int i = 0; i < 6; ++i) p[i] = b[kRecX + i];
      vo_graphics_DrawPoly(p);
      return;
    }
    case kCmdLine:
      vo_graphics_DrawLine(b[kRecX], b[kRecY], b[kRecFrame], b[kRecH]);
      return;
    case kCmdSkew: {
      // x' = x * Scale + y * skewX, y' = x * skewY + y * Scale; no overscan shift.
      const float s = vo_kelp_KELP_Scale;
      vo_graphics_SetMatrix(s, b[kStyleSkewY], b[kStyleSkewX], s, 0, 0);
      return;
    }
    case kCmdBlend:
      vo_graphics_SetBlend(0);
      if (b[kRecX] == kAdditiveSelector) vo_graphics_SetBlend(1);
      return;
    default:
      return;
  }
}

}  // namespace

float* vo_kelp__Queue(int command) {
  if (vo_kelp_Sprtup > kQueueLastIndex) return nullptr;
  float* r = &vo_kelp_KELP_Draw[vo_kelp_Sprtup * kRecordFloats];
  const float* s = &vo_kelp_KELP_DrawStyle[0];
  for (int i = 0; i < kStyleCopied; ++i) r[i] = s[i];
  r[kRecCommand] = static_cast<float>(command);
  for (int i = kRecCommand + 1; i < kRecordFloats; ++i) r[i] = 0;
  ++vo_kelp_Sprtup;
  return r;
}

void vo_kelp_ResetDraw() {
  Array<float>& s = vo_kelp_KELP_DrawStyle;
  if (vo_kelp_Sprtup > 0 && (s[kStyleSkewX] != 0 || s[kStyleSkewY] != 0)) {
    // The shear must end where the caller's drawing ends, not at the end of the queue.
    s[kStyleSkewX] = s[kStyleSkewY] = 0;
    vo_kelp__Queue(kCmdSkew);
  }
  ResetStyle();
}

void vo_kelp_SetSkew(float x, float y) {
  vo_kelp_KELP_DrawStyle[kStyleSkewX] = x;
  vo_kelp_KELP_DrawStyle[kStyleSkewY] = y;
  vo_kelp__Queue(kCmdSkew);
}

void vo_kelp_SetCLSCol(int r, int g, int b, float alpha) {
  Array<float>& s = vo_kelp_KELP_DrawStyle;
  s[kStyleBgTargetRed] = vo_kelp__Clamp(static_cast<float>(r), 0, 255);
  s[kStyleBgTargetGreen] = vo_kelp__Clamp(static_cast<float>(g), 0, 255);
  s[kStyleBgTargetBlue] = vo_kelp__Clamp(static_cast<float>(b), 0, 255);
  s[kStyleBgAlpha] = vo_kelp__Clamp(alpha, 0, 1);
}

void vo_kelp_BGRot(float angle, float amplitude, float brightness) {
  float rgb[3];
  vo_kelp__Wheel(angle, amplitude, brightness, rgb);
  Array<float>& s = vo_kelp_KELP_DrawStyle;
  s[kStyleBgTargetRed] = rgb[0];
  s[kStyleBgTargetGreen] = rgb[1];
  s[kStyleBgTargetBlue] = rgb[2];
  s[kStyleBgAlpha] = 1;
}

void vo_kelp_Buffer() {
  vo_kelp_DoParticles();
  if (vo_kelp_KELP_DebugMode == 1) {
    vo_kelp_ResetDraw();
    vo_kelp_SetSize(0.5f, 0.5f);
    if (vo_kelp_KELP_Font != 0) {
      const Array<float>& d = vo_kelp_KELP_Data;
      const String line = String("Update ") + String(d[kDataUpdatesPerSecond]) + String(" - Render ") +
                          String(d[kDataRendersPerSecond]) + String(" (") + String(d[kDataRecordsReplayed]) +
                          String(" sprites)");
      vo_kelp_Text(16, static_cast<float>(vo_kelp_jscrh - 32), line, 0, 0, 0, 0);
    }
  }
  if (vo_kelp_Sprtup > kBufferMinRecords) {
    std::memcpy(&vo_kelp_KELP_Buffer[0], &vo_kelp_KELP_Draw[0],
                sizeof(float) * static_cast<size_t>(vo_kelp_Sprtup * kRecordFloats));
    vo_kelp_Bufferup = vo_kelp_Sprtup;
    vo_kelp_Sprtup = 0;
  }
}

void vo_kelp_RenderWorld() {
  vo_kelp_KELP_Orientation = vo_kelp_jscrw < vo_kelp_jscrh ? 1 : 0;
  for (int slot = 0; slot <= kDrawableSlotMax; ++slot) {
    if (vo_kelp_KELP_ImgD[slot] <= 0) vo_kelp_KELP_ImgD[slot] = 1;
  }
  if (vo_kelp_Bufferup > kReplayMax) vo_kelp_Bufferup = kReplayMax;

  Array<float>& data = vo_kelp_KELP_Data;
  data[kDataTotalRenders] += 1;
  data[kDataRendersThisSecond] += 1;
  const float now = static_cast<float>(vo_app_Millisecs());
  if (std::fabs(now - data[kDataRenderSampleMs]) >= kStatsPeriodMs) {
    data[kDataRendersPerSecond] = data[kDataRendersThisSecond];
    data[kDataRendersThisSecond] = 0;
    data[kDataRenderSampleMs] = now;
  }

  // Virtual screen: the longer side is TargetSize units. The size is taken from the exact
  // ratio rather than by dividing by the rounded float scale, which would give 799 x 449
  // for a 1920 x 1080 window.
  const int W = vo_app_DeviceWidth();
  const int H = vo_app_DeviceHeight();
  vo_kelp_RealW = vo_kelp_WRealW = W;
  vo_kelp_RealH = vo_kelp_WRealH = H;
  const int longer = W > H ? W : H;
  if (longer > 0) {
    vo_kelp_KELP_Scale = static_cast<float>(longer) / static_cast<float>(vo_kelp_KELP_TargetSize);
    vo_kelp_jscrw = static_cast<int>(static_cast<double>(W) * vo_kelp_KELP_TargetSize / longer);
    vo_kelp_jscrh = static_cast<int>(static_cast<double>(H) * vo_kelp_KELP_TargetSize / longer);
  }
  const float scale = vo_kelp_KELP_Scale;

  const Array<float>& style = vo_kelp_KELP_DrawStyle;
  vo_graphics_SetMatrix(1, 0, 0, 1, 0, 0);
  if (vo_kelp_KELP_Paused == 1) {
    vo_graphics_SetColor(0, 0, 0);
    vo_graphics_SetAlpha(1);
  } else {
    vo_graphics_SetColor(style[kStyleBgRed], style[kStyleBgGreen], style[kStyleBgBlue]);
    vo_graphics_SetAlpha(style[kStyleBgAlpha]);
  }
  vo_graphics_DrawRect(-kBackgroundMargin, -kBackgroundMargin, static_cast<float>(W) + 2 * kBackgroundMargin,
                       static_cast<float>(H) + 2 * kBackgroundMargin);

  // Overscan n shrinks the picture by 2n/101 and shifts it by 10n units to keep it centred.
  const float n = static_cast<float>(vo_kelp_KELP_Set[kSetOverscan]);
  const float k = (1 - 2 * n / 101) * scale;
  vo_graphics_SetMatrix(k, 0, 0, k, 0, 0);
  if (W > 0) vo_graphics_Translate(10 * n, 10 * n * static_cast<float>(H) / static_cast<float>(W));
  vo_graphics_SetBlend(0);

  const float* records = &vo_kelp_KELP_Buffer[0];
  for (int i = 0; i < vo_kelp_Bufferup; ++i) ReplayRecord(records + i * kRecordFloats);

  vo_kelp_ResetDraw();
  data[kDataRecordsReplayed] = static_cast<float>(vo_kelp_Bufferup);

  vo_kelp_KELP_ScrollX = (vo_kelp_scrx - vo_kelp_aimx) / vo_kelp_KELP_ScrollSpeedX;
  vo_kelp_scrx -= vo_kelp_KELP_ScrollX;
  vo_kelp_KELP_ScrollY = (vo_kelp_scry - vo_kelp_aimy) / vo_kelp_KELP_ScrollSpeedY;
  vo_kelp_scry -= vo_kelp_KELP_ScrollY;
}

void vo_kelp_FullscreenFlip() {
  vo_kelp_KELP_Fullscreen = vo_kelp_KELP_Fullscreen == 0 ? 1 : 0;
  if (vo_kelp_KELP_Fullscreen == 1) {
    c_DisplayMode* desktop = vo_app_DesktopMode();
    const int w = desktop ? desktop->p_Width() : vo_app_DeviceWidth();
    const int h = desktop ? desktop->p_Height() : vo_app_DeviceHeight();
    vo_app__game->SetDeviceWindow(w, h, kFullscreenFlags);
  } else {
    vo_app__game->SetDeviceWindow(kWindowedWidth, kWindowedHeight, kWindowedFlags);
  }
  vo_app_ValidateDeviceWindow(false);
}

String vo_kelp__ImgPath(int slot, const String& name) {
  const String folder = slot >= kCommonSlotMin ? String("common/") : String(vo_kelp_KELP_GameNum) + String("/");
  return folder + name + String(".png");
}

void vo_kelp_LoadImg(int slot, const String& name, int frameWidth, int frameHeight, int frameCount) {
  if (slot < 0 || slot >= kImgSlots) return;
  vo_kelp_KELP_ImgD[slot] = frameCount;
  vo_kelp_KELP_ImgW[slot] = static_cast<float>(frameWidth);
  vo_kelp_KELP_ImgH[slot] = static_cast<float>(frameHeight);
  vo_kelp_KELP_Img[slot] =
      vo_graphics_LoadImage2(vo_kelp__ImgPath(slot, name), frameWidth, frameHeight, frameCount, kImageCentreHandle);
}

void vo_kelp_LoadFont(int slot, const String& name) {
  if (slot < 0 || slot >= kImgSlots) return;
  vo_kelp_KELP_Img[slot] = vo_graphics_LoadImage2(vo_kelp__ImgPath(slot, name), kFontFrameSize, kFontFrameSize,
                                                  kFontFrames, kImageCentreHandle);
  vo_kelp_KELP_ImgD[slot] = kFontFrames;
  vo_kelp_KELP_Font = slot;
}

namespace {

// The frame layout of each slot whose picture is queued, applied when it arrives.
struct QueuedLayout {
  int frameWidth, frameHeight, frameCount;
};
QueuedLayout queuedLayout[kImgSlots];

void QueueSlot(int slot, const String& name, int frameWidth, int frameHeight, int frameCount) {
  queuedLayout[slot] = {frameWidth, frameHeight, frameCount};
  vo_kelp_KELP_Img[slot] = nullptr;
  if (!vo_graphics_device) return;  // no device, no pictures (as with vo_kelp_LoadImg)
  vo_graphics_QueuePicture(vo_kelp__ImgPath(slot, name), slot);
}

}  // namespace

void vo_kelp_QueueImg(int slot, const String& name, int frameWidth, int frameHeight, int frameCount) {
  if (slot < 0 || slot >= kImgSlots) return;
  vo_kelp_KELP_ImgD[slot] = frameCount;
  vo_kelp_KELP_ImgW[slot] = static_cast<float>(frameWidth);
  vo_kelp_KELP_ImgH[slot] = static_cast<float>(frameHeight);
  QueueSlot(slot, name, frameWidth, frameHeight, frameCount);
}

void vo_kelp_QueueFont(int slot, const String& name) {
  if (slot < 0 || slot >= kImgSlots) return;
  vo_kelp_KELP_ImgD[slot] = kFontFrames;
  vo_kelp_KELP_Font = slot;
  QueueSlot(slot, name, kFontFrameSize, kFontFrameSize, kFontFrames);
}

bool vo_kelp_LoadImgStep() {
  vo_graphics_PicturesStep();
  int slot = 0;
  gxtkSurface* surface = nullptr;
  while (vo_graphics_TakePicture(&slot, &surface)) {
    if (!surface) continue;  // a missing file leaves the slot null, as vo_kelp_LoadImg does
    const QueuedLayout& l = queuedLayout[slot];
    vo_kelp_KELP_Img[slot] = (new c_Image())->m_new()->p_Init2(surface, 0, 0, l.frameWidth, l.frameHeight,
                                                               l.frameCount, kImageCentreHandle, nullptr, 0, 0,
                                                               surface->Width(), surface->Height());
  }
  return vo_graphics_PicturesPending() > 0;
}

void vo_kelp_SetDefaults() {
  Array<int>& set = vo_kelp_KELP_Set;
  set[kSetMusicVolume] = 7;
  set[kSetSfxVolume] = 7;
  set[kSetInvertLeftY] = 1;
  set[kSetInvertRightY] = 1;
  set[kSetOverscan] = 0;
  set[kSetFrameRate] = 0;
  if (vo_kelp_isOuya == 1) {
    set[kSetInvertLeftY] = 0;
    set[kSetInvertRightY] = 0;
    set[kSetOverscan] = 5;
  }
}

int vo_kelp_SetSet(int index, int value) {
  if (index < 0 || index >= kSetWritable) return 0;
  if (value != kReadOnly) vo_kelp_KELP_Set[index] = value;
  return vo_kelp_KELP_Set[index];
}
