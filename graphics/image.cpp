// c_Image frame layout (strips and grids), the layout flags, and the two image
// loaders. Loading the pixels is the device's LoadSurface; drawing is graphics/context.cpp.
#include "graphics/image.h"

#include "graphics/context.h"       // vo_graphics_device
#include "host/resource_path.h"     // vo_data_FixDataPath
#include "runtime/error.h"

namespace {

const String& ErrorAlreadyInitialized() {
  static const String text("Image already initialized");
  return text;
}

const String& ErrorFrameOutside() {
  static const String text("Image frame outside surface");
  return text;
}

}  // namespace

void c_Image::mark() {
  Object::mark();
  gc_mark_fields(m_surface, m_frames, m_source);
}

c_Image* c_Image::p_Init(gxtkSurface* surface, int frameCount, int flags) {
  if (m_surface) voError(ErrorAlreadyInitialized());
  m_surface = surface;
  // A strip needs at least one frame; without one the image has no frames to draw.
  const int count = frameCount > 0 ? frameCount : 0;
  m_width = count ? surface->Width() / count : 0;
  m_height = surface->Height();
  m_frames = Array<c_Frame*>(count);
  for (int i = 0; i < count; ++i) m_frames[i] = (new c_Frame())->m_new(i * m_width, 0);
  p_ApplyFlags(flags);
  return this;
}

c_Image* c_Image::p_Init2(gxtkSurface* surface, int x, int y, int frameWidth, int frameHeight, int frameCount,
                          int flags, c_Image* source, int srcX, int srcY, int srcWidth, int srcHeight) {
  if (m_surface) voError(ErrorAlreadyInitialized());
  m_surface = surface;
  m_source = source;
  m_width = frameWidth;
  m_height = frameHeight;
  m_frames = Array<c_Frame*>(frameCount);  // a count of 0 gives the shared empty array
  // Left to right, top to bottom, from (x, y); a frame that does not fit the row wraps
  // to the start of the next one.
  int ix = x, iy = y;
  for (int i = 0; i < frameCount; ++i) {
    if (ix + m_width > srcWidth) {
      ix = 0;
      iy += m_height;
    }
    if (ix + m_width > srcWidth || iy + m_height > srcHeight) voError(ErrorFrameOutside());
    m_frames[i] = (new c_Frame())->m_new(srcX + ix, srcY + iy);
    ix += m_width;
  }
  p_ApplyFlags(flags);
  return this;
}

int c_Image::p_ApplyFlags(int flags) {
  m_flags = flags;
  if (m_flags & kImageXPadding) {
    for (int i = 0; i < m_frames.Length(); ++i) m_frames[i]->m_x += 1;
    m_width -= 2;
  }
  if (m_flags & kImageYPadding) {
    for (int i = 0; i < m_frames.Length(); ++i) m_frames[i]->m_y += 1;
    m_height -= 2;
  }
  if (m_flags & kImageMidHandle) {
    m_flags &= ~kImageMidHandle;
    m_handleX = static_cast<float>(m_width) * 0.5f;
    m_handleY = static_cast<float>(m_height) * 0.5f;
  }
  if (m_frames.Length() == 1 && m_frames[0]->m_x == 0 && m_frames[0]->m_y == 0 && m_surface &&
      m_width == m_surface->Width() && m_height == m_surface->Height()) {
    m_flags |= kImageFullFrame;
  }
  return 0;
}

int c_Image::p_SetHandle(float x, float y) {
  m_handleX = x;
  m_handleY = y;
  m_flags &= ~kImageMidHandle;
  return 0;
}

c_Image* vo_graphics_LoadImage(const String& path, int frameCount, int flags) {
  gxtkGraphics* device = vo_graphics_device;
  if (!device) return nullptr;
  gxtkSurface* surface = device->LoadSurface(vo_data_FixDataPath(path));
  if (!surface) return nullptr;
  return (new c_Image())->m_new()->p_Init(surface, frameCount, flags);
}

c_Image* vo_graphics_LoadImage2(const String& path, int frameWidth, int frameHeight, int frameCount,
                                int flags) {
  gxtkGraphics* device = vo_graphics_device;
  if (!device) return nullptr;
  gxtkSurface* surface = device->LoadSurface(vo_data_FixDataPath(path));
  if (!surface) return nullptr;
  return (new c_Image())->m_new()->p_Init2(surface, 0, 0, frameWidth, frameHeight, frameCount, flags, nullptr,
                                           0, 0, surface->Width(), surface->Height());
}
