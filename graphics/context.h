// The drawing API: the vo_graphics_ module functions through which all drawing goes,
// and c_GraphicsContext, the one object holding their state (colour, alpha, blend,
// scissor, font, the 2D matrix and its stack). Colour, alpha, blend and scissor reach
// the render device at once; the matrix reaches it lazily, right before the next
// primitive. Images and fonts are graphics/image.h.
#pragma once

#include "graphics/device.h"
#include "graphics/image.h"
#include "runtime/array.h"
#include "runtime/gc.h"
#include "runtime/object.h"

inline constexpr int kMatrixFloats = 6;             // ix, iy, jx, jy, tx, ty
inline constexpr int kMatrixStackInitial = 32 * 6;  // room for 32 matrices before it grows

class c_GraphicsContext : public Object {
 public:
  c_GraphicsContext();
  c_GraphicsContext* m_new() { return this; }
  // Hands a changed matrix to the render device.
  int p_Validate();
  void mark() override;

  // name                              initial  meaning
  gc_ref<c_Image> m_defaultFont;       // null  built-in font, loaded by the first SetFont(null)
  gc_ref<c_Image> m_font;              // null  current font
  int m_firstChar = 0;                 //       character code of the font's frame 0
  int m_matrixSp = 0;                  //       floats in use on the matrix stack
  float m_ix = 1, m_iy = 0;            //       matrix: (x, y) -> (x*ix + y*jx + tx,
  float m_jx = 0, m_jy = 1;            //                          x*iy + y*jy + ty)
  float m_tx = 0, m_ty = 0;
  int m_tformed = 0;                   //       matrix is not the identity
  int m_matDirty = 0;                  //       changed since last handed to the device
  float m_colorR = 0, m_colorG = 0, m_colorB = 0;  // 0..255
  float m_alpha = 0;                   //       0..1
  int m_blend = 0;                     //       0 normal, 1 additive
  float m_scissorX = 0, m_scissorY = 0, m_scissorWidth = 0, m_scissorHeight = 0;
  Array<float> m_matrixStack;          // 192 zeros; doubles when full
};

// ---- module globals ---------------------------------------------------------------
extern gc_root<gxtkGraphics> vo_graphics_device;        // the rendering device, set at start
extern gc_root<gxtkGraphics> vo_graphics_renderDevice;  // the device during a frame, else null
extern gc_root<c_GraphicsContext> vo_graphics_context;  // the one drawing context

// The module's part of voInit: no device, a fresh context.
void vo_graphics_Init();

// ---- state --------------------------------------------------------------------------
int vo_graphics_SetColor(float r, float g, float b);
int vo_graphics_SetAlpha(float alpha);
int vo_graphics_SetBlend(int mode);
int vo_graphics_SetScissor(float x, float y, float w, float h);
int vo_graphics_SetMatrix(float ix, float iy, float jx, float jy, float tx, float ty);
int vo_graphics_SetMatrix2(const Array<float>& m);
Array<float> vo_graphics_GetMatrix();
int vo_graphics_GetMatrix2(const Array<float>& m);
// Multiplies the given matrix onto the current one so that it applies first.
int vo_graphics_Transform(float m0, float m1, float m2, float m3, float m4, float m5);
int vo_graphics_Transform2(const Array<float>& m);
int vo_graphics_Translate(float x, float y);
int vo_graphics_Scale(float x, float y);
int vo_graphics_Rotate(float degrees);  // positive turns counter-clockwise on screen
int vo_graphics_PushMatrix();
int vo_graphics_PopMatrix();  // an unmatched pop leaves the matrix as it is

// ---- frame --------------------------------------------------------------------------
// Identity matrix with an empty stack, white, opaque, normal blend, scissor = device.
int vo_graphics_BeginRender();
int vo_graphics_EndRender();
int vo_graphics_SetGraphicsDevice(gxtkGraphics* device);

// ---- drawing (between BeginRender and EndRender; calls outside a frame do nothing) ---
int vo_graphics_DrawRect(float x, float y, float w, float h);
int vo_graphics_DrawLine(float x0, float y0, float x1, float y1);
int vo_graphics_DrawOval(float x, float y, float w, float h);
int vo_graphics_DrawPoly(const Array<float>& verts);
int vo_graphics_DrawPoly2(const Array<float>& verts, c_Image* image, int frame);
// Frame `frame` of the image with its handle at (x, y). A null image or a frame index
// outside the image's frames draws nothing.
int vo_graphics_DrawImage(c_Image* image, float x, float y, int frame);
// The same, rotated (degrees) and scaled about the handle.
int vo_graphics_DrawImage2(c_Image* image, float x, float y, float rotation, float scaleX, float scaleY,
                           int frame);
