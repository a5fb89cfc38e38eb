// gxtkGraphics frame set-up, drawing state, surfaces and pixel read-back. The batch
// itself (queueing vertices, flushing them) is graphics/batch.cpp.
#include "graphics/device.h"

#include <GL/gl.h>

#include <cmath>
#include <cstdint>
#include <memory>

#include "host/glfw_game.h"  // the host window (its drawable size), glfwGraphicsSeq

namespace {

// One packed colour byte: truncation toward zero, saturated to 0..255 so a component
// out of range cannot spill into its neighbours.
uint32_t ColorByte(float v) {
  if (!(v > 0.0f)) return 0;  // also NaN
  if (v >= 255.0f) return 255;
  return static_cast<uint32_t>(v);
}

// Whether pixels[offset + i * pitch + j] stays inside the array for every row i < h
// and column j < w.
bool RectFitsArray(const Array<int>& pixels, int w, int h, int offset, int pitch) {
  if (w <= 0 || h <= 0 || offset < 0) return false;
  const int64_t lastRow = static_cast<int64_t>(offset) + static_cast<int64_t>(h - 1) * pitch;
  const int64_t lowest = lastRow < offset ? lastRow : offset;
  const int64_t highest = (lastRow > offset ? lastRow : offset) + w - 1;
  return lowest >= 0 && highest < pixels.Length();
}

}  // namespace

gxtkGraphics::gxtkGraphics() {
  for (int k = 0; k < kBatchQuads; ++k) {
    const uint16_t b = static_cast<uint16_t>(k * 4);
    uint16_t* q = m_quadIndices + k * 6;
    q[0] = b;
    q[1] = static_cast<uint16_t>(b + 1);
    q[2] = static_cast<uint16_t>(b + 2);
    q[3] = b;
    q[4] = static_cast<uint16_t>(b + 2);
    q[5] = static_cast<uint16_t>(b + 3);
  }
  for (gxtkVertex& v : m_vertices) v = gxtkVertex{0, 0, 0, 0, 0};
  ReadWindowSize();
}

void gxtkGraphics::mark() {
  Object::mark();
  gc_mark_fields(m_primSurf);
}

void gxtkGraphics::ReadWindowSize() {
  VoGlfwGame* host = VoGlfwGame::_glfwGame;
  if (host && host->Window()) glfwGetFramebufferSize(host->Window(), &m_width, &m_height);
}

int gxtkGraphics::Width() { return m_width; }
int gxtkGraphics::Height() { return m_height; }

int gxtkGraphics::BeginRender() {
  m_width = 0;
  m_height = 0;
  ReadWindowSize();

  glViewport(0, 0, m_width, m_height);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, m_width, m_height, 0, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();

  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glEnableClientState(GL_COLOR_ARRAY);
  glVertexPointer(2, GL_FLOAT, sizeof(gxtkVertex), &m_vertices[0].x);
  glTexCoordPointer(2, GL_FLOAT, sizeof(gxtkVertex), &m_vertices[0].u);
  glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(gxtkVertex), &m_vertices[0].color);

  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_TEXTURE_2D);
  m_texturing = false;

  m_primCount = 0;
  // The first batch of a frame always starts afresh, so a texture made stale by a new
  // window is rebuilt before any of its coordinates are computed.
  m_primType = 0;
  m_primSurf = nullptr;
  m_stats = gxtkFrameStats{};
  return 1;
}

void gxtkGraphics::EndRender() {
  if (m_primCount) Flush();
  if (m_texturing) glDisable(GL_TEXTURE_2D);
  m_texturing = false;
}

void gxtkGraphics::DiscardGraphics() {}

gxtkSurface* gxtkGraphics::LoadSurface(const String& path) {
  gxtkSurface* surface = new gxtkSurface();
  if (!LoadSurface__UNSAFE__(surface, path)) return nullptr;
  surface->Bind();
  return surface;
}

gxtkSurface* gxtkGraphics::CreateSurface(int width, int height) {
  gxtkSurface* surface = new gxtkSurface();
  surface->SetData(nullptr, width, height, 4);
  surface->Bind();
  return surface;
}

bool gxtkGraphics::LoadSurface__UNSAFE__(gxtkSurface* surface, const String& path) {
  VoGame* host = VoGame::_game;
  if (!host || !surface) return false;
  int width = 0, height = 0, depth = 0;
  unsigned char* data = host->LoadImageData(path, &width, &height, &depth);
  if (!data) return false;
  surface->SetData(data, width, height, depth);
  return true;
}

int gxtkGraphics::Cls(float r, float g, float b) {
  m_stats.discarded += m_primCount;
  m_primCount = 0;
  glClearColor(r / 255.0f, g / 255.0f, b / 255.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  return 0;
}

void gxtkGraphics::UpdateColor() {
  m_color = ColorByte(m_red * m_alpha) | ColorByte(m_green * m_alpha) << 8 |
            ColorByte(m_blue * m_alpha) << 16 | ColorByte(m_alpha * 255.0f) << 24;
}

int gxtkGraphics::SetAlpha(float alpha) {
  m_alpha = alpha;
  UpdateColor();
  return 0;
}

int gxtkGraphics::SetColor(float r, float g, float b) {
  m_red = r;
  m_green = g;
  m_blue = b;
  UpdateColor();
  return 0;
}

int gxtkGraphics::SetBlend(int mode) {
  if (m_primCount) Flush();
  if (mode == kBlendAdditive) {
    glBlendFunc(GL_ONE, GL_ONE);
  } else {
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  }
  return 0;
}

int gxtkGraphics::SetScissor(int x, int y, int w, int h) {
  if (m_primCount) Flush();
  if (x == 0 && y == 0 && w == m_width && h == m_height) {
    glDisable(GL_SCISSOR_TEST);
  } else {
    // A negative size would be refused by OpenGL and leave the old rectangle in force;
    // an empty rectangle draws nothing instead.
    if (w < 0) w = 0;
    if (h < 0) h = 0;
    glEnable(GL_SCISSOR_TEST);
    glScissor(x, m_height - y - h, w, h);
  }
  return 0;
}

int gxtkGraphics::SetMatrix(float ix, float iy, float jx, float jy, float tx, float ty) {
  m_ix = ix;
  m_iy = iy;
  m_jx = jx;
  m_jy = jy;
  m_tx = tx;
  m_ty = ty;
  m_tformed = ix != 1 || iy != 0 || jx != 0 || jy != 1 || tx != 0 || ty != 0;
  return 0;
}

int gxtkGraphics::ReadPixels(const Array<int>& pixels, int x, int y, int w, int h, int offset, int pitch) {
  if (m_primCount) Flush();
  if (!RectFitsArray(pixels, w, h, offset, pitch)) return 0;
  const size_t rowBytes = static_cast<size_t>(w) * 4;
  std::unique_ptr<unsigned char[]> buffer(new unsigned char[rowBytes * static_cast<size_t>(h)]);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glReadPixels(x, m_height - y - h, w, h, GL_BGRA, GL_UNSIGNED_BYTE, buffer.get());
  // OpenGL's rows run bottom-up; row i from the top is row h - 1 - i of the buffer.
  for (int i = 0; i < h; ++i) {
    const unsigned char* src = buffer.get() + rowBytes * static_cast<size_t>(h - 1 - i);
    int* dst = &pixels[offset + i * pitch];
    for (int j = 0; j < w; ++j, src += 4) {
      dst[j] = static_cast<int>(static_cast<uint32_t>(src[0]) | static_cast<uint32_t>(src[1]) << 8 |
                                static_cast<uint32_t>(src[2]) << 16 | static_cast<uint32_t>(src[3]) << 24);
    }
  }
  return 0;
}

int gxtkGraphics::WritePixels2(gxtkSurface* surface, const Array<int>& pixels, int x, int y, int w, int h,
                               int offset, int pitch) {
  if (!surface || surface->m_format != kFormatRGBA) return 0;
  if (!RectFitsArray(pixels, w, h, offset, pitch)) return 0;
  surface->SetSubData(x, y, w, h, &pixels[offset], pitch);
  return 0;
}
