// gxtkSurface: one decoded picture, its pixel bytes (premultiplied by alpha) kept in
// memory and an OpenGL texture made from them lazily under the current context. Because
// the bytes stay, a new context (glfwGraphicsSeq moved on) just rebuilds the texture at
// the next Bind. A surface may instead keep its bytes in its texture only (the
// background pictures do): they are read back from the texture just before the window
// and its context go, and freed again once the new texture is whole. Decoding is the
// host's LoadImageData; drawing is graphics/device.h.
#pragma once

#include "runtime/object.h"

// OpenGL pixel formats by bytes per pixel (values of GL_LUMINANCE ... GL_RGBA).
inline constexpr int kFormatLuminance = 0x1909;
inline constexpr int kFormatLuminanceAlpha = 0x190A;
inline constexpr int kFormatRGB = 0x1907;
inline constexpr int kFormatRGBA = 0x1908;

class gxtkSurface : public Object {
 public:
  gxtkSurface() = default;
  ~gxtkSurface() override;  // deletes a current texture, frees the bytes

  // Deletes the texture when it belongs to the current context, frees the bytes.
  virtual int Discard();
  virtual int Width();
  virtual int Height();
  virtual bool Loaded();  // always true
  virtual void OnUnsafeLoadComplete();  // Bind, back on the main thread

  // Takes ownership of a malloc'd buffer of width * height * depth bytes (rows top to
  // bottom) and premultiplies depths 2 and 4. Makes no OpenGL call.
  void SetData(unsigned char* data, int width, int height, int depth);
  // Writes a rectangle of 0xAARRGGBB ints (row r at src + r * pitch) as premultiplied
  // RGBA bytes, and into the texture when it is current. RGBA surfaces only; the
  // rectangle is clipped to the surface.
  void SetSubData(int x, int y, int w, int h, const int* src, int pitch);
  // Takes bytes that are already premultiplied (decoded and premultiplied elsewhere).
  void SetPremultipliedData(unsigned char* data, int width, int height, int depth);
  // Binds the texture, creating it first when none exists under the current context,
  // and uploads whatever rows UploadStep has not. Does nothing while no context has
  // ever been created.
  void Bind();
  // Spreads the texture's upload over several calls: creates the texture when none
  // exists under the current context, then uploads the next band of whole rows, at
  // most maxBytes of them (at least one row). True once every row is in the texture
  // (at once without pixel bytes or a context). Leaves the texture bound.
  bool UploadStep(int maxBytes);

  // The premultiplication SetData applies (depths 2 and 4), on bytes alone: safe on any
  // thread.
  static void Premultiply(unsigned char* data, int width, int height, int depth);
  // A new texture of width x height (or the power-of-two size when that is refused),
  // bound, filters and wrapping set, no pixels; its size as defined in texWidth and
  // texHeight. Makes no use of any surface, so it may run on a thread whose context
  // shares the game's.
  static unsigned NewTexture(int width, int height, int format, int* texWidth, int* texHeight);
  // Takes a texture already holding every row, made under graphics sequence `seq`.
  void AdoptTexture(unsigned texture, int seq, int texWidth, int texHeight);
  // Bytes per pixel to OpenGL format (1 luminance ... 4 RGBA); 0 for other depths.
  static int FormatForDepth(int depth);

  // From now on the pixel bytes are freed whenever the texture holds every row (at once
  // if it does), and brought back from the texture when needed: before the context is
  // replaced and before SetSubData.
  void KeepPixelsInTexture();
  // Every surface whose bytes are in its texture only gets them back (the window-system
  // host calls it with the old context current, just before destroying it).
  static void RestoreAllPixels();

 private:
  void CreateTexture();       // a new, empty texture under the current context, bound
  void UploadRows(int rows);  // the next `rows` rows after m_rowsUploaded
  void DropPixelsIfWhole();   // under KeepPixelsInTexture: frees the bytes of a whole texture
  void RestorePixels();       // the bytes read back from the texture of the current context

 public:

  unsigned char* m_data = nullptr;  // owned; released with free()
  int m_width = 0;
  int m_height = 0;
  int m_depth = 0;
  int m_format = 0;
  int m_seq = -1;           // glfwGraphicsSeq the texture was made under; -1: none
  unsigned m_texture = 0;
  float m_uScale = 0;       // 1 / the texture's width as created
  float m_vScale = 0;       // 1 / the texture's height as created
  int m_rowsUploaded = 0;   // rows of m_data in the texture of m_seq, from the top
  int m_texWidth = 0;       // the texture's size as created (a power of two when refused)
  int m_texHeight = 0;
  bool m_keepInTexture = false;  // KeepPixelsInTexture: m_data is null while the texture is whole
};
