// gxtkSurface: premultiplication at load, lazy texture creation per OpenGL context with
// one power-of-two retry, sub-rectangle updates and release. Decoding files is the
// host's (LoadImageData); this file only turns bytes into textures.
#include "graphics/surface.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "host/glfw_game.h"  // glfwGraphicsSeq

namespace {

// Colour bytes times alpha / 255, rounded down; alpha unchanged.
void PremultiplyRGBA(unsigned char* p, size_t pixels) {
  // Integer arithmetic on each channel: a colour of 200 under alpha 128 becomes 200 * 128 / 255 =
  // 100. Alpha 255 leaves the colour as it was and alpha 0 turns it to 0.
  for (size_t i = 0; i < pixels; ++i, p += 4) {
    const unsigned a = p[3];
    p[0] = static_cast<unsigned char>(p[0] * a / 255);
    p[1] = static_cast<unsigned char>(p[1] * a / 255);
    p[2] = static_cast<unsigned char>(p[2] * a / 255);
  }
}

void PremultiplyLuminanceAlpha(unsigned char* p, size_t pixels) {
  for (size_t i = 0; i < pixels; ++i, p += 2) p[0] = static_cast<unsigned char>(p[0] * unsigned(p[1]) / 255);
}

// Gives 512 for 300 and 256 for 256; anything up to 1 gives 1. The limit of 1 << 30 stops the
// shift before it overflows a signed int.
int PowerOfTwoAtLeast(int n) {
  int p = 1;
  while (p < n && p < (1 << 30)) p <<= 1;
  return p;
}

// Surfaces whose bytes are in their texture only (main thread only).
std::vector<gxtkSurface*>& TextureOnly() {
  // These are plain pointers, so a surface has to leave the list before it is destroyed. Discard
  // sees to that through Forget.
  static std::vector<gxtkSurface*> surfaces;
  return surfaces;
}

// Erasing a surface that is not listed changes nothing, so Discard can call this on the flag
// alone, even while the bytes are still in memory.
void Forget(gxtkSurface* s) {
  std::vector<gxtkSurface*>& v = TextureOnly();
  v.erase(std::remove(v.begin(), v.end(), s), v.end());
}

void DrainGlErrors() {
  // A bounded loop: without a context glGetError may keep answering an error.
  for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
  }
}

}  // namespace

gxtkSurface::~gxtkSurface() { Discard(); }

int gxtkSurface::FormatForDepth(int depth) {
  switch (depth) {
    case 1: return kFormatLuminance;
    case 2: return kFormatLuminanceAlpha;
    case 3: return kFormatRGB;
    case 4: return kFormatRGBA;
    default: return 0;
  }
}

// A texture made under an earlier context is not deleted, because its number may by now name
// another texture in the current one. Resetting m_seq and m_data makes a second call, such as the
// destructor's after an explicit Discard, do nothing. The size and format fields are kept.
int gxtkSurface::Discard() {
  if (m_keepInTexture) Forget(this);
  m_keepInTexture = false;
  if (m_seq == glfwGraphicsSeq) {
    GLuint tex = m_texture;
    glDeleteTextures(1, &tex);
    m_seq = -1;
  }
  if (m_data) {
    std::free(m_data);
    m_data = nullptr;
  }
  return 0;
}

int gxtkSurface::Width() { return m_width; }
int gxtkSurface::Height() { return m_height; }
bool gxtkSurface::Loaded() { return true; }
void gxtkSurface::OnUnsafeLoadComplete() { Bind(); }

// The surface takes the buffer first, then the same bytes are multiplied in place. Bytes that are
// already premultiplied must go to SetPremultipliedData instead: a second pass at alpha 128 would
// take 200 to 100 and then to 50.
void gxtkSurface::SetData(unsigned char* data, int width, int height, int depth) {
  SetPremultipliedData(data, width, height, depth);
  Premultiply(data, width, height, depth);
}

void gxtkSurface::Premultiply(unsigned char* data, int width, int height, int depth) {
  if (!data || width <= 0 || height <= 0) return;
  const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
  if (depth == 4) PremultiplyRGBA(data, pixels);
  if (depth == 2) PremultiplyLuminanceAlpha(data, pixels);
}

void gxtkSurface::SetPremultipliedData(unsigned char* data, int width, int height, int depth) {
  // Handing back the buffer the surface already owns must not free it.
  if (m_data && m_data != data) std::free(m_data);
  m_data = data;
  m_width = width;
  m_height = height;
  m_depth = depth;
  m_format = FormatForDepth(depth);
}

// The size and format must have been set beforehand, since clipping and the byte layout depend on
// them. The pixels go into m_data first, and the texture is then updated from there.
void gxtkSurface::SetSubData(int x, int y, int w, int h, const int* src, int pitch) {
  if (m_format != kFormatRGBA || !src || w <= 0 || h <= 0) return;
  if (!m_data && m_keepInTexture) {
    // The rest of the picture is in the texture: it stays, and so do the bytes from now on.
    RestorePixels();
    Forget(this);
    // With the flag cleared, DropPixelsIfWhole no longer frees the bytes after later uploads.
    m_keepInTexture = false;
  }
  // Clip to the surface, moving the source along with the destination.
  if (x < 0) {
    // With x = -3 and w = 10, the source moves on 3 ints and 7 columns are written from column 0.
    src -= x;
    w += x;
    x = 0;
  }
  if (y < 0) {
    // The pitch counts ints, not bytes, so the pointer skips -y whole source rows.
    src -= static_cast<ptrdiff_t>(y) * pitch;
    h += y;
    y = 0;
  }
  if (x + w > m_width) w = m_width - x;
  if (y + h > m_height) h = m_height - y;
  if (w <= 0 || h <= 0) return;

  bool fresh = false;
  if (!m_data) {
    // Pixels outside the written rectangle start transparent black, in the texture too.
    m_data = static_cast<unsigned char*>(std::calloc(static_cast<size_t>(m_width) * m_height, 4));
    if (!m_data) return;
    m_depth = 4;
    // The texture's storage may have been allocated without contents, so the upload below has to
    // cover the whole surface and not just the rectangle.
    fresh = true;
  }
  for (int r = 0; r < h; ++r) {
    const int* s = src + static_cast<ptrdiff_t>(r) * pitch;
    unsigned char* d = m_data + (static_cast<size_t>(y + r) * m_width + x) * 4;
    for (int c = 0; c < w; ++c, d += 4) {
      // Unsigned, so that the shift by 24 yields 0 to 255 and not a negative alpha. 0x80FF0000
      // gives alpha 128 and is stored as the bytes 128, 0, 0, 128.
      const unsigned p = static_cast<unsigned>(s[c]);
      const unsigned a = p >> 24;
      d[0] = static_cast<unsigned char>(((p >> 16) & 0xff) * a / 255);
      d[1] = static_cast<unsigned char>(((p >> 8) & 0xff) * a / 255);
      d[2] = static_cast<unsigned char>((p & 0xff) * a / 255);
      d[3] = static_cast<unsigned char>(a);
    }
  }

  // Without a texture in the current context the bytes are enough: the next Bind creates one and
  // uploads every row from them.
  if (m_seq != glfwGraphicsSeq || glfwGraphicsSeq == 0) return;
  glBindTexture(GL_TEXTURE_2D, m_texture);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  if (fresh) {
    x = 0, y = 0, w = m_width, h = m_height;
  }
  const unsigned char* first = m_data + (static_cast<size_t>(y) * m_width + x) * 4;
  // Full-width rows lie one after another in m_data and go in one call. A narrower rectangle has
  // gaps between its rows, which OpenGL would read as pixels, so it is sent row by row.
  if (w == m_width) {
    glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, first);
  } else {
    for (int r = 0; r < h; ++r) {
      glTexSubImage2D(GL_TEXTURE_2D, 0, x, y + r, w, 1, GL_RGBA, GL_UNSIGNED_BYTE,
                      first + static_cast<size_t>(r) * m_width * 4);
    }
  }
}

unsigned gxtkSurface::NewTexture(int width, int height, int format, int* texWidth, int* texHeight) {
  GLuint tex = 0;
  glGenTextures(1, &tex);
  glBindTexture(GL_TEXTURE_2D, tex);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

  // Errors left by earlier calls must not be taken for a refusal of this size.
  DrainGlErrors();
  int w = width;
  int h = height;
  // The null pointer only reserves storage; the rows follow from UploadRows or the caller.
  glTexImage2D(GL_TEXTURE_2D, 0, format, w, h, 0, format, GL_UNSIGNED_BYTE, nullptr);
  if (glGetError() != GL_NO_ERROR) {
    // A refused 300 x 200 becomes 512 x 256, with the picture in the top-left corner.
    w = PowerOfTwoAtLeast(width);
    h = PowerOfTwoAtLeast(height);
    glTexImage2D(GL_TEXTURE_2D, 0, format, w, h, 0, format, GL_UNSIGNED_BYTE, nullptr);
  }
  *texWidth = w;
  *texHeight = h;
  return tex;
}

void gxtkSurface::CreateTexture() {
  // The old name, if any, died with its context: it is not deleted.
  m_seq = glfwGraphicsSeq;
  // Starting again from row 0 makes Bind or UploadStep send the whole picture to the new texture.
  m_rowsUploaded = 0;
  int texWidth = 0, texHeight = 0;
  m_texture = NewTexture(m_width, m_height, m_format, &texWidth, &texHeight);
  m_texWidth = texWidth;
  m_texHeight = texHeight;
  // The scale follows the texture, not the picture: a 300 pixel wide picture in a 512 wide texture
  // ends at 300 / 512, about 0.586.
  m_uScale = texWidth > 0 ? 1.0f / static_cast<float>(texWidth) : 0.0f;
  m_vScale = texHeight > 0 ? 1.0f / static_cast<float>(texHeight) : 0.0f;
}

void gxtkSurface::AdoptTexture(unsigned texture, int seq, int texWidth, int texHeight) {
  m_texture = texture;
  m_seq = seq;
  // Counting every row as uploaded keeps Bind from sending them again. If seq is no longer the
  // current one, Bind makes a new texture instead.
  m_rowsUploaded = m_height;
  m_texWidth = texWidth;
  m_texHeight = texHeight;
  m_uScale = texWidth > 0 ? 1.0f / static_cast<float>(texWidth) : 0.0f;
  m_vScale = texHeight > 0 ? 1.0f / static_cast<float>(texHeight) : 0.0f;
  DropPixelsIfWhole();
}

void gxtkSurface::KeepPixelsInTexture() {
  m_keepInTexture = true;
  voBeforeContextLoss = &gxtkSurface::RestoreAllPixels;
  DropPixelsIfWhole();
}

void gxtkSurface::DropPixelsIfWhole() {
  // The bytes may go only when the current context's texture holds every row, since RestorePixels
  // must be able to read them back. The test for null m_data also keeps a surface from being
  // listed twice.
  if (!m_keepInTexture || !m_data || glfwGraphicsSeq == 0 || m_seq != glfwGraphicsSeq || m_rowsUploaded < m_height) {
    return;
  }
  std::free(m_data);
  m_data = nullptr;
  TextureOnly().push_back(this);
}

// Needs the context that owns the texture to be current, and leaves that texture bound. On any
// early return m_data is unchanged, or null if the allocation failed.
void gxtkSurface::RestorePixels() {
  if (m_data || m_seq != glfwGraphicsSeq || m_depth <= 0 || m_width <= 0 || m_height <= 0) return;
  const size_t rowBytes = static_cast<size_t>(m_width) * static_cast<size_t>(m_depth);
  m_data = static_cast<unsigned char*>(std::malloc(rowBytes * static_cast<size_t>(m_height)));
  if (!m_data) return;
  glBindTexture(GL_TEXTURE_2D, m_texture);
  // The default alignment of 4 would pad rows: a 5 pixel RGB row takes 15 bytes but would be
  // written as 16, running past the end of m_data.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  if (m_texWidth == m_width && m_texHeight == m_height) {
    glGetTexImage(GL_TEXTURE_2D, 0, static_cast<GLenum>(m_format), GL_UNSIGNED_BYTE, m_data);
    return;
  }
  // A power-of-two texture: the picture is its top-left corner.
  std::vector<unsigned char> whole(static_cast<size_t>(m_texWidth) * static_cast<size_t>(m_texHeight) *
                                   static_cast<size_t>(m_depth));
  // OpenGL returns the whole image, so it is read at the texture's size and cropped. For 300 x 200
  // RGBA in 512 x 256, 1200 bytes are copied from the start of each 2048 byte row.
  glGetTexImage(GL_TEXTURE_2D, 0, static_cast<GLenum>(m_format), GL_UNSIGNED_BYTE, whole.data());
  for (int r = 0; r < m_height; ++r) {
    std::memcpy(m_data + rowBytes * static_cast<size_t>(r),
                whole.data() + static_cast<size_t>(r) * static_cast<size_t>(m_texWidth) * static_cast<size_t>(m_depth),
                rowBytes);
  }
}

void gxtkSurface::RestoreAllPixels() {
  std::vector<gxtkSurface*> surfaces;
  // The list is emptied first, because DropPixelsIfWhole adds each surface again once its bytes
  // are freed.
  surfaces.swap(TextureOnly());
  // Each stays under KeepPixelsInTexture: its new texture, once whole, frees the bytes again.
  for (gxtkSurface* s : surfaces) s->RestorePixels();
}

void gxtkSurface::UploadRows(int rows) {
  // With nothing to send, the upload counts as complete, so Bind does not try again at each call.
  if (!m_data) {
    m_rowsUploaded = m_height;
    return;
  }
  const int first = m_rowsUploaded;
  // Bind passes m_height to mean all that is left; this trims it to the rows remaining.
  if (rows > m_height - first) rows = m_height - first;
  if (rows <= 0) return;
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // Writes to whichever texture is bound, so callers bind this surface's texture first.
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, first, m_width, rows, m_format, GL_UNSIGNED_BYTE,
                  m_data + static_cast<size_t>(first) * m_width * m_depth);
  m_rowsUploaded = first + rows;
  // This may free m_data, so nothing after it may use the bytes.
  DropPixelsIfWhole();
}

void gxtkSurface::Bind() {
  if (glfwGraphicsSeq == 0) return;
  if (m_seq != glfwGraphicsSeq) {
    CreateTexture();
  } else {
    glBindTexture(GL_TEXTURE_2D, m_texture);
  }
  // A surface drawn before its banded upload has finished gets the rest now.
  if (m_rowsUploaded < m_height) UploadRows(m_height);
}

bool gxtkSurface::UploadStep(int maxBytes) {
  if (glfwGraphicsSeq == 0) return true;
  if (m_seq != glfwGraphicsSeq) {
    CreateTexture();
  } else {
    glBindTexture(GL_TEXTURE_2D, m_texture);
  }
  // An empty width or depth counts as 1, which keeps the division below from dividing by zero.
  const size_t rowBytes = static_cast<size_t>(m_width > 0 ? m_width : 1) * static_cast<size_t>(m_depth > 0 ? m_depth : 1);
  const size_t band = maxBytes > 0 ? static_cast<size_t>(maxBytes) / rowBytes : 0;
  // A 1024 pixel RGBA row is 4096 bytes, so 262144 bytes allow 64 rows. A row larger than the
  // budget is still sent, otherwise the upload would never end.
  UploadRows(band > 0 ? static_cast<int>(std::min<size_t>(band, static_cast<size_t>(m_height))) : 1);
  return m_rowsUploaded >= m_height;
}
