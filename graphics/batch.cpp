// The batch of gxtkGraphics: queueing the vertices of every drawing operation into the
// fixed 1024-vertex array and sending it to OpenGL. A batch ends only on another kind,
// another texture, a full array, a blend or scissor change, a read-back, Cls or the end
// of the frame; nothing here allocates.
#include <GL/gl.h>

#include <cmath>

#include "graphics/device.h"
#include "host/glfw_game.h"  // glfwGraphicsSeq

namespace {

constexpr float kTwoPi = 6.2831855f;  // the float closest to 2 pi

// The number of polygon corners of an oval whose radii add up to `s` screen pixels:
// at least 12, otherwise a multiple of 4, at most the whole batch.
int OvalSegments(float s) {
  if (!(s >= 12.0f)) return kMinOvalSegments;          // truncates to 11 or less; NaN
  if (!(s < 2048.0f)) return kMaxOvalSegments;          // no int conversion of huge values
  const int n = static_cast<int>(s);                    // truncation toward zero
  return n > kMaxOvalSegments ? kMaxOvalSegments : (n & ~3);
}

}  // namespace

gxtkVertex* gxtkGraphics::StartBatch(int type, int count, gxtkSurface* surface) {
  if (m_primCount) Flush();
  m_primType = type;
  m_primSurf = surface;
  if (surface && surface->m_seq != glfwGraphicsSeq) surface->Bind();
  m_primCount = count;
  return m_vertices;
}

void gxtkGraphics::Flush() {
  const int n = m_primCount;
  if (!n) return;
  gxtkSurface* surface = m_primSurf.get();
  // Texturing is switched only between textured and untextured batches, not around
  // every batch: a run of sprite batches changes nothing but the bound texture.
  if (surface) {
    if (!m_texturing) glEnable(GL_TEXTURE_2D);
    m_texturing = true;
    surface->Bind();
  } else if (m_texturing) {
    glDisable(GL_TEXTURE_2D);
    m_texturing = false;
  }
  ++m_stats.flushes;
  m_stats.vertices += n;
  switch (m_primType) {
    case kPrimPoints:
      glDrawArrays(GL_POINTS, 0, n);
      ++m_stats.drawCalls;
      break;
    case kPrimLines:
      glDrawArrays(GL_LINES, 0, n);
      ++m_stats.drawCalls;
      break;
    case kPrimTriangles:
      glDrawArrays(GL_TRIANGLES, 0, n);
      ++m_stats.drawCalls;
      break;
    case kPrimQuads: {
      const int indices = n / 4 * 6;
      glDrawElements(GL_TRIANGLES, indices, GL_UNSIGNED_SHORT, m_quadIndices);
      ++m_stats.drawCalls;
      m_stats.indices += indices;
      break;
    }
    default:
      for (int first = 0; first < n; first += m_primType) {
        glDrawArrays(GL_TRIANGLE_FAN, first, m_primType);
        ++m_stats.drawCalls;
      }
      break;
  }
  m_primCount = 0;
}

int gxtkGraphics::DrawPoint(float x, float y) {
  gxtkVertex* v = Begin(kPrimPoints, 1, nullptr);
  Transform(x, y, v);
  // Pixel centres: a point at (10, 20) covers pixel (10, 20).
  v->x += 0.5f;
  v->y += 0.5f;
  v->color = m_color;
  return 0;
}

int gxtkGraphics::DrawLine(float x0, float y0, float x1, float y1) {
  gxtkVertex* v = Begin(kPrimLines, 2, nullptr);
  Transform(x0, y0, v);
  Transform(x1, y1, v + 1);
  for (int i = 0; i < 2; ++i) {
    v[i].x += 0.5f;
    v[i].y += 0.5f;
    v[i].color = m_color;
  }
  return 0;
}

int gxtkGraphics::DrawRect(float x, float y, float w, float h) {
  gxtkVertex* v = Begin(kPrimQuads, 4, nullptr);
  const float x1 = x + w, y1 = y + h;
  Transform(x, y, v);
  Transform(x1, y, v + 1);
  Transform(x1, y1, v + 2);
  Transform(x, y1, v + 3);
  v[0].color = v[1].color = v[2].color = v[3].color = m_color;
  return 0;
}

int gxtkGraphics::DrawOval(float x, float y, float w, float h) {
  const float xr = w * 0.5f;
  const float yr = h * 0.5f;
  float s;
  if (m_tformed) {
    // The lengths of the two radii after the transform.
    s = std::sqrt((xr * m_ix) * (xr * m_ix) + (xr * m_iy) * (xr * m_iy)) +
        std::sqrt((yr * m_jx) * (yr * m_jx) + (yr * m_jy) * (yr * m_jy));
  } else {
    s = std::fabs(xr) + std::fabs(yr);
  }
  const int n = OvalSegments(s);

  gxtkVertex* v = Begin(n, n, nullptr);
  const float cx = x + xr, cy = y + yr;
  // From the rightmost point, counter-clockwise on the y-down screen.
  for (int i = 0; i < n; ++i) {
    const float th = static_cast<float>(i) * kTwoPi / static_cast<float>(n);
    Transform(cx + std::cos(th) * xr, cy - std::sin(th) * yr, v + i);
    v[i].color = m_color;
  }
  return 0;
}

int gxtkGraphics::DrawPoly(const Array<float>& verts) {
  const int n = verts.Length() / 2;
  if (n == 0 || n > kBatchVertices) return 0;
  gxtkVertex* v = Begin(n, n, nullptr);
  const float* p = verts.begin();
  for (int i = 0; i < n; ++i, p += 2) {
    Transform(p[0], p[1], v + i);
    v[i].color = m_color;
  }
  return 0;
}

int gxtkGraphics::DrawPoly2(const Array<float>& verts, gxtkSurface* surface, int srcX, int srcY) {
  const int n = verts.Length() / 4;
  if (n == 0 || n > kBatchVertices || !surface) return 0;
  gxtkVertex* v = Begin(n, n, surface);
  const float us = surface->m_uScale, vs = surface->m_vScale;
  const float* p = verts.begin();
  for (int i = 0; i < n; ++i, p += 4) {
    Transform(p[0], p[1], v + i);
    v[i].u = (static_cast<float>(srcX) + p[2]) * us;
    v[i].v = (static_cast<float>(srcY) + p[3]) * vs;
    v[i].color = m_color;
  }
  return 0;
}

void gxtkGraphics::TexturedQuad(gxtkSurface* surface, float x0, float y0, float x1, float y1, float u0,
                                float v0, float u1, float v1) {
  gxtkVertex* v = Begin(kPrimQuads, 4, surface);
  // The coordinate factors are read after Begin, which rebuilds a stale texture.
  const float us = surface->m_uScale, vs = surface->m_vScale;
  u0 *= us;
  u1 *= us;
  v0 *= vs;
  v1 *= vs;
  Transform(x0, y0, v);
  Transform(x1, y0, v + 1);
  Transform(x1, y1, v + 2);
  Transform(x0, y1, v + 3);
  v[0].u = u0, v[0].v = v0;
  v[1].u = u1, v[1].v = v0;
  v[2].u = u1, v[2].v = v1;
  v[3].u = u0, v[3].v = v1;
  v[0].color = v[1].color = v[2].color = v[3].color = m_color;
}

int gxtkGraphics::DrawSurface(gxtkSurface* surface, float x, float y) {
  if (!surface) return 0;
  const float w = static_cast<float>(surface->m_width), h = static_cast<float>(surface->m_height);
  TexturedQuad(surface, x, y, x + w, y + h, 0, 0, w, h);
  return 0;
}

int gxtkGraphics::DrawSurface2(gxtkSurface* surface, float x, float y, int srcX, int srcY, int srcW,
                               int srcH) {
  if (!surface) return 0;
  const float sx = static_cast<float>(srcX), sy = static_cast<float>(srcY);
  const float sw = static_cast<float>(srcW), sh = static_cast<float>(srcH);
  TexturedQuad(surface, x, y, x + sw, y + sh, sx, sy, sx + sw, sy + sh);
  return 0;
}
