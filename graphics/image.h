// c_Image, a drawable picture of equally sized frames cut from one surface, with a
// handle and layout flags; c_Frame, the top-left corner of one frame; the loaders
// vo_graphics_LoadImage (a horizontal strip) and vo_graphics_LoadImage2 (a grid), and
// the context's font. Drawing images is graphics/context.h.
#pragma once

#include "graphics/surface.h"
#include "runtime/array.h"
#include "runtime/gc.h"
#include "runtime/object.h"
#include "runtime/string.h"

class c_Frame : public Object {
 public:
  int m_x = 0;  // top-left pixel of the frame in the surface
  int m_y = 0;
  c_Frame* m_new(int x, int y) {
    m_x = x;
    m_y = y;
    return this;
  }
  c_Frame* m_new2() { return this; }
};

// Layout flags of c_Image, combined by OR.
inline constexpr int kImageMidHandle = 1;      // handle at the frame's centre (bit then removed)
inline constexpr int kImageXPadding = 2;       // one-pixel border left and right of each frame
inline constexpr int kImageYPadding = 4;       // one-pixel border above and below each frame
inline constexpr int kImageFullFrame = 65536;  // one frame covering the whole surface

class c_Image : public Object {
 public:
  c_Image* m_new() { return this; }
  // A horizontal strip of frameCount frames across the whole surface.
  c_Image* p_Init(gxtkSurface* surface, int frameCount, int flags);
  // frameCount frames of frameWidth x frameHeight read left to right, top to bottom from
  // (x, y) inside the source rectangle (srcX, srcY, srcWidth, srcHeight).
  c_Image* p_Init2(gxtkSurface* surface, int x, int y, int frameWidth, int frameHeight, int frameCount,
                   int flags, c_Image* source, int srcX, int srcY, int srcWidth, int srcHeight);
  int p_ApplyFlags(int flags);
  int p_SetHandle(float x, float y);
  void mark() override;

  gc_ref<gxtkSurface> m_surface;  // null until initialised
  int m_width = 0;                // every frame's size, after the border flags
  int m_height = 0;
  Array<c_Frame*> m_frames;       // shared empty array until initialised
  int m_flags = 0;
  float m_handleX = 0;            // the point of the frame placed at the drawing position
  float m_handleY = 0;
  gc_ref<c_Image> m_source;       // image this one was cut from (kept alive by it)
};

// Null when the picture cannot be loaded or decoded (or no device exists yet).
c_Image* vo_graphics_LoadImage(const String& path, int frameCount, int flags);
c_Image* vo_graphics_LoadImage2(const String& path, int frameWidth, int frameHeight, int frameCount,
                                int flags);

// The built-in font: a strip of 96 glyphs (codes 32 to 127) with horizontal borders.
inline constexpr const char* kBuiltinFontPath = "vela_font.png";
inline constexpr int kBuiltinFontGlyphs = 96;
inline constexpr int kBuiltinFontFirstChar = 32;

// Makes `font` the context's font, frame 0 being character firstChar. A null font
// selects the built-in font (loaded on first use) with first character 32.
int vo_graphics_SetFont(c_Image* font, int firstChar);
