// gxtkGraphics, the one rendering device: draws in window pixels (origin top left, y
// down) through OpenGL 1.x client arrays, batching every primitive into one fixed array
// of 1024 vertices. Colour, alpha and the 2D matrix are applied on the CPU when a vertex
// is queued, so they never break a batch. The drawing state API is graphics/context.h.
#pragma once

#include <cstdint>

#include "graphics/surface.h"
#include "runtime/array.h"
#include "runtime/object.h"
#include "runtime/string.h"

// One batched vertex. OpenGL reads the batch directly with a stride of 20 bytes.
struct gxtkVertex {
  float x, y;      // window pixels, already transformed
  float u, v;      // texture coordinates (unwritten for untextured primitives)
  uint32_t color;  // bytes in memory order R, G, B, A, premultiplied by alpha
};
static_assert(sizeof(gxtkVertex) == 20, "OpenGL reads the batch with a stride of 20");

inline constexpr int kBatchVertices = 1024;                 // vertices per batch
inline constexpr int kBatchQuads = kBatchVertices / 4;      // 256 quads
inline constexpr int kQuadIndices = kBatchQuads * 6;        // 1536: two triangles per quad
inline constexpr int kMaxOvalSegments = kBatchVertices;     // an oval is one polygon
inline constexpr int kMinOvalSegments = 12;

// Primitive kinds of a batch; any value of 5 or more is a convex polygon of that many
// vertices.
inline constexpr int kPrimPoints = 1;
inline constexpr int kPrimLines = 2;
inline constexpr int kPrimTriangles = 3;
inline constexpr int kPrimQuads = 4;

// Blend modes of SetBlend.
inline constexpr int kBlendAlpha = 0;     // one, one minus source alpha (premultiplied)
inline constexpr int kBlendAdditive = 1;  // one, one

// What the device sent to OpenGL since the last BeginRender. Tests and benchmarks read
// it to see where batches broke.
struct gxtkFrameStats {
  int flushes = 0;       // batches sent
  int drawCalls = 0;     // OpenGL draw calls (a batch of polygons makes one per polygon)
  int vertices = 0;      // vertices sent
  int indices = 0;       // indices of indexed draws (quads)
  int discarded = 0;     // vertices dropped unsent by Cls
};

class gxtkGraphics : public Object {
 public:
  // Reads the host window's drawable size when a window exists.
  gxtkGraphics();

  virtual int Width();
  virtual int Height();
  // Frame set-up: size, viewport, projection, client arrays, blending. Always 1.
  virtual int BeginRender();
  virtual void EndRender();  // the final flush
  virtual void DiscardGraphics();

  virtual gxtkSurface* LoadSurface(const String& path);  // null when the file does not decode
  virtual gxtkSurface* CreateSurface(int width, int height);
  // Decodes the picture into `surface`; safe on a loader thread (no OpenGL, no allocation
  // of collected objects). False leaves the surface untouched.
  virtual bool LoadSurface__UNSAFE__(gxtkSurface* surface, const String& path);

  virtual int Cls(float r, float g, float b);  // drops queued vertices, clears the window
  virtual int SetAlpha(float alpha);
  virtual int SetColor(float r, float g, float b);
  virtual int SetBlend(int mode);
  virtual int SetScissor(int x, int y, int w, int h);
  virtual int SetMatrix(float ix, float iy, float jx, float jy, float tx, float ty);

  virtual int DrawPoint(float x, float y);
  virtual int DrawRect(float x, float y, float w, float h);
  virtual int DrawLine(float x0, float y0, float x1, float y1);
  virtual int DrawOval(float x, float y, float w, float h);
  virtual int DrawPoly(const Array<float>& verts);  // x, y pairs
  virtual int DrawPoly2(const Array<float>& verts, gxtkSurface* surface, int srcX, int srcY);  // x, y, u, v
  virtual int DrawSurface(gxtkSurface* surface, float x, float y);
  virtual int DrawSurface2(gxtkSurface* surface, float x, float y, int srcX, int srcY, int srcW,
                           int srcH);
  // The window rectangle (x, y, w, h) as 0xAARRGGBB ints, row i at offset + i * pitch.
  virtual int ReadPixels(const Array<int>& pixels, int x, int y, int w, int h, int offset, int pitch);
  // 0xAARRGGBB ints into an RGBA surface at (x, y); other formats are left alone.
  virtual int WritePixels2(gxtkSurface* surface, const Array<int>& pixels, int x, int y, int w, int h,
                           int offset, int pitch);

  // The batching primitive: room for `count` vertices of kind `type` and texture
  // `surface`, after a flush when they cannot join the queued ones. count <= 1024.
  gxtkVertex* Begin(int type, int count, gxtkSurface* surface);
  void Flush();  // sends the batch if it holds vertices

  const gxtkFrameStats& FrameStats() const { return m_stats; }

  void mark() override;

  int m_width = 0;
  int m_height = 0;
  uint32_t m_color = 0;
  float m_red = 0, m_green = 0, m_blue = 0;
  float m_alpha = 0;
  float m_ix = 0, m_iy = 0, m_jx = 0, m_jy = 0, m_tx = 0, m_ty = 0;
  bool m_tformed = false;
  gxtkVertex m_vertices[kBatchVertices];
  uint16_t m_quadIndices[kQuadIndices];
  int m_primType = 0;
  int m_primCount = 0;
  gc_ref<gxtkSurface> m_primSurf;

 private:
  void ReadWindowSize();
  void UpdateColor();
  // Hands out vertices for a new batch: flushes the queued one and records kind and
  // texture. A stale texture is rebuilt here so its coordinate factors are current.
  gxtkVertex* StartBatch(int type, int count, gxtkSurface* surface);
  void Transform(float x, float y, gxtkVertex* v) const {
    if (m_tformed) {
      v->x = x * m_ix + y * m_jx + m_tx;
      v->y = x * m_iy + y * m_jy + m_ty;
    } else {
      v->x = x;
      v->y = y;
    }
  }
  void TexturedQuad(gxtkSurface* surface, float x0, float y0, float x1, float y1, float u0, float v0,
                    float u1, float v1);

  gxtkFrameStats m_stats;
  bool m_texturing = false;  // GL_TEXTURE_2D is enabled (left on after a textured batch)
};

inline gxtkVertex* gxtkGraphics::Begin(int type, int count, gxtkSurface* surface) {
  if (type == m_primType && surface == m_primSurf.get() && m_primCount + count <= kBatchVertices) {
    gxtkVertex* v = m_vertices + m_primCount;
    m_primCount += count;
    return v;
  }
  return StartBatch(type, count, surface);
}
