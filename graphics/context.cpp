// The drawing API's state, matrix stack, transforms, frame brackets and drawing calls.
// Every drawing call validates the matrix and forwards to the render device; the hot
// path (DrawImage, DrawImage2) allocates nothing.
#include "graphics/context.h"

#include <cmath>

#include "runtime/convert.h"  // voTruncToInt
#include "runtime/math.h"     // D2R

// ---- module globals ---------------------------------------------------------------
// name                                            initial  meaning
gc_root<gxtkGraphics> vo_graphics_device;        // null    the device, set by the app at start
gc_root<gxtkGraphics> vo_graphics_renderDevice;  // null    the device during a frame
gc_root<c_GraphicsContext> vo_graphics_context;  // null    created by vo_graphics_Init

// The state functions dereference the context without a null test, so this has to run before any
// of them.
void vo_graphics_Init() {
  vo_graphics_device = nullptr;
  vo_graphics_renderDevice = nullptr;
  vo_graphics_context = (new c_GraphicsContext())->m_new();
}

namespace {

// The comparison is exact, with no tolerance: a matrix that rounding leaves a hair away from the
// identity counts as transformed.
inline int IsNotIdentity(const c_GraphicsContext* c) {
  return c->m_ix != 1 || c->m_iy != 0 || c->m_jx != 0 || c->m_jy != 1 || c->m_tx != 0 || c->m_ty != 0;
}

// Every change of the current matrix in this module passes through here, which keeps m_tformed and
// m_matDirty in step with the six floats. The dirty flag is raised even when the values are the
// same, and the device hears nothing until p_Validate.
inline void SetMatrixOf(c_GraphicsContext* c, float ix, float iy, float jx, float jy, float tx, float ty) {
  c->m_ix = ix;
  c->m_iy = iy;
  c->m_jx = jx;
  c->m_jy = jy;
  c->m_tx = tx;
  c->m_ty = ty;
  c->m_tformed = IsNotIdentity(c);
  c->m_matDirty = 1;
}

// The current matrix written to out[0..5] in the order it is saved and read: ix, iy, jx, jy, tx, ty.
inline void CopyMatrixTo(const c_GraphicsContext* c, float* out) {
  // This order must match the parameters of SetMatrixOf, because PopMatrix and SetMatrix2 pass the
  // floats back by index.
  out[0] = c->m_ix;
  out[1] = c->m_iy;
  out[2] = c->m_jx;
  out[3] = c->m_jy;
  out[4] = c->m_tx;
  out[5] = c->m_ty;
}

// The frame `frame` of `image`, or null when the index is outside its frames.
inline c_Frame* FrameOf(c_Image* image, int frame) {
  if (!image || frame < 0 || frame >= image->m_frames.Length()) return nullptr;
  return image->m_frames[frame];
}

// Draws a frame with its top-left corner at (x, y) in current coordinates.
inline void DrawFrameAt(gxtkGraphics* device, c_Image* image, c_Frame* f, float x, float y) {
  // The flag is set only when a single frame covers the whole surface, so no source rectangle is
  // needed. Otherwise the frame's corner and the padded size select the part: in a surface 64 wide
  // with 4 frames and x padding, frame 2 starts at 32 + 1 = 33 and is 16 - 2 = 14 wide.
  if (image->m_flags & kImageFullFrame) {
    device->DrawSurface(image->m_surface, x, y);
  } else {
    device->DrawSurface2(image->m_surface, x, y, f->m_x, f->m_y, image->m_width, image->m_height);
  }
}

}  // namespace

// ---- c_GraphicsContext ---------------------------------------------------------------
c_GraphicsContext::c_GraphicsContext() : m_matrixStack(kMatrixStackInitial) {}

// However many transforms precede a primitive, they cost one SetMatrix call here. It has to run
// before the primitive is queued, since the device applies its matrix to each vertex at that
// moment.
int c_GraphicsContext::p_Validate() {
  if (m_matDirty) {
    if (gxtkGraphics* device = vo_graphics_renderDevice) device->SetMatrix(m_ix, m_iy, m_jx, m_jy, m_tx, m_ty);
    // Cleared even without a device; nothing is lost, because BeginRender sets the matrix again
    // and so marks it dirty for the new frame.
    m_matDirty = 0;
  }
  return 0;
}

void c_GraphicsContext::mark() {
  Object::mark();
  gc_mark_fields(m_defaultFont, m_font, m_matrixStack);
}

// ---- state --------------------------------------------------------------------------
int vo_graphics_SetColor(float r, float g, float b) {
  c_GraphicsContext* c = vo_graphics_context;
  c->m_colorR = r;
  c->m_colorG = g;
  c->m_colorB = b;
  // Outside a frame the colour is only stored, and the next BeginRender replaces it with white.
  if (gxtkGraphics* device = vo_graphics_renderDevice) device->SetColor(r, g, b);
  return 0;
}

int vo_graphics_SetAlpha(float alpha) {
  vo_graphics_context->m_alpha = alpha;
  // The device multiplies alpha into its packed colour: red 200 at alpha 0.5 is queued as 100.
  // Vertices already queued keep their old colour.
  if (gxtkGraphics* device = vo_graphics_renderDevice) device->SetAlpha(alpha);
  return 0;
}

int vo_graphics_SetBlend(int mode) {
  vo_graphics_context->m_blend = mode;
  // The device flushes its queued vertices on this call even if the mode is unchanged, so grouping
  // draws by blend mode keeps batches long.
  if (gxtkGraphics* device = vo_graphics_renderDevice) device->SetBlend(mode);
  return 0;
}

int vo_graphics_SetScissor(float x, float y, float w, float h) {
  c_GraphicsContext* c = vo_graphics_context;
  c->m_scissorX = x;
  c->m_scissorY = y;
  c->m_scissorWidth = w;
  c->m_scissorHeight = h;
  if (gxtkGraphics* device = vo_graphics_renderDevice) {
    // The context keeps the fractions while the device gets whole pixels, 10.7 becoming 10. The
    // rectangle is in window pixels and is not moved by the current matrix. This call also flushes
    // the queued vertices.
    device->SetScissor(voTruncToInt(x), voTruncToInt(y), voTruncToInt(w), voTruncToInt(h));
  }
  return 0;
}

int vo_graphics_SetMatrix(float ix, float iy, float jx, float jy, float tx, float ty) {
  SetMatrixOf(vo_graphics_context, ix, iy, jx, jy, tx, ty);
  return 0;
}

int vo_graphics_SetMatrix2(const Array<float>& m) {
  // An array that is too short is ignored and the matrix stays as it was; elements past the sixth
  // are not read.
  if (m.Length() < kMatrixFloats) return 0;
  return vo_graphics_SetMatrix(m[0], m[1], m[2], m[3], m[4], m[5]);
}

Array<float> vo_graphics_GetMatrix() {
  Array<float> m(kMatrixFloats);
  // Each call allocates a new array; GetMatrix2 called directly fills the caller's array instead.
  vo_graphics_GetMatrix2(m);
  return m;
}

int vo_graphics_GetMatrix2(const Array<float>& m) {
  if (m.Length() < kMatrixFloats) return 0;
  const c_GraphicsContext* c = vo_graphics_context;
  CopyMatrixTo(c, &m[0]);
  return 0;
}

// The new offset passes through the current axes before the old offset is added. After
// Translate(100, 50) and Scale(2, 2), Translate(10, 0) gives tx = 10 * 2 + 0 * 0 + 100 = 120, and
// ty stays 50.
int vo_graphics_Transform(float m0, float m1, float m2, float m3, float m4, float m5) {
  c_GraphicsContext* c = vo_graphics_context;
  const float ix = c->m_ix, iy = c->m_iy, jx = c->m_jx, jy = c->m_jy;
  SetMatrixOf(c, m0 * ix + m1 * jx, m0 * iy + m1 * jy, m2 * ix + m3 * jx, m2 * iy + m3 * jy,
              m4 * ix + m5 * jx + c->m_tx, m4 * iy + m5 * jy + c->m_ty);
  return 0;
}

int vo_graphics_Transform2(const Array<float>& m) {
  if (m.Length() < kMatrixFloats) return 0;
  return vo_graphics_Transform(m[0], m[1], m[2], m[3], m[4], m[5]);
}

int vo_graphics_Translate(float x, float y) { return vo_graphics_Transform(1, 0, 0, 1, x, y); }

int vo_graphics_Scale(float x, float y) { return vo_graphics_Transform(x, 0, 0, y, 0, 0); }

// For 90 degrees k is about 0 and s is 1, so the point (1, 0) goes to (0, -1), which is up on the
// screen.
int vo_graphics_Rotate(float degrees) {
  const double a = static_cast<double>(degrees * D2R);
  const float k = static_cast<float>(std::cos(a));
  const float s = static_cast<float>(std::sin(a));
  // With y pointing down, (k, -s, s, k) turns a positive angle counter-clockwise.
  return vo_graphics_Transform(k, -s, s, k, 0, 0);
}

int vo_graphics_PushMatrix() {
  c_GraphicsContext* c = vo_graphics_context;
  int sp = c->m_matrixSp;
  const int length = c->m_matrixStack.Length();
  // The stack pointer counts floats, not matrices. With all 192 in use, 198 exceeds the length and
  // the array grows to 384; the second choice covers a length so small that doubling would not
  // hold one more matrix.
  if (sp + kMatrixFloats > length) {
    // Full: twice the room, the saved matrices kept.
    const int grown = length * 2 >= sp + kMatrixFloats ? length * 2 : sp + kMatrixFloats;
    c->m_matrixStack = c->m_matrixStack.Resize(grown);
  }
  // The element's address is taken only after any resize, so it points into the array now in use.
  CopyMatrixTo(c, &c->m_matrixStack[sp]);
  c->m_matrixSp = sp + kMatrixFloats;
  return 0;
}

int vo_graphics_PopMatrix() {
  c_GraphicsContext* c = vo_graphics_context;
  const int sp = c->m_matrixSp - kMatrixFloats;
  if (sp < 0) return 0;
  const float* m = &c->m_matrixStack[sp];
  c->m_matrixSp = sp;
  // Restoring through SetMatrixOf marks the matrix dirty, so the next primitive sends it to the
  // device again.
  SetMatrixOf(c, m[0], m[1], m[2], m[3], m[4], m[5]);
  return 0;
}

// ---- frame --------------------------------------------------------------------------
int vo_graphics_BeginRender() {
  gxtkGraphics* device = vo_graphics_device;
  // Set before the state calls below, which forward to the device only when this is non-null. With
  // no device the drawing calls keep returning early.
  vo_graphics_renderDevice = device;
  c_GraphicsContext* c = vo_graphics_context;
  // Pushes left unmatched in the previous frame are dropped here.
  c->m_matrixSp = 0;
  SetMatrixOf(c, 1, 0, 0, 1, 0, 0);
  vo_graphics_SetColor(255, 255, 255);
  vo_graphics_SetAlpha(1);
  vo_graphics_SetBlend(kBlendAlpha);
  // The device's own drawable size, read by its BeginRender just before: the full
  // rectangle is then recognised and the scissor test switched off.
  const int w = device ? device->Width() : 0;
  const int h = device ? device->Height() : 0;
  vo_graphics_SetScissor(0, 0, static_cast<float>(w), static_cast<float>(h));
  return 0;
}

int vo_graphics_EndRender() {
  // This only closes the frame for the module; queued vertices are sent by the device's own
  // EndRender.
  vo_graphics_renderDevice = nullptr;
  return 0;
}

int vo_graphics_SetGraphicsDevice(gxtkGraphics* device) {
  // A frame in progress keeps its device; the new one is taken up by the next BeginRender.
  vo_graphics_device = device;
  return 0;
}

// ---- drawing --------------------------------------------------------------------------
int vo_graphics_DrawRect(float x, float y, float w, float h) {
  gxtkGraphics* device = vo_graphics_renderDevice;
  if (!device) return 0;
  vo_graphics_context->p_Validate();
  return device->DrawRect(x, y, w, h);
}

int vo_graphics_DrawLine(float x0, float y0, float x1, float y1) {
  gxtkGraphics* device = vo_graphics_renderDevice;
  if (!device) return 0;
  vo_graphics_context->p_Validate();
  return device->DrawLine(x0, y0, x1, y1);
}

int vo_graphics_DrawOval(float x, float y, float w, float h) {
  gxtkGraphics* device = vo_graphics_renderDevice;
  if (!device) return 0;
  vo_graphics_context->p_Validate();
  return device->DrawOval(x, y, w, h);
}

int vo_graphics_DrawPoly(const Array<float>& verts) {
  gxtkGraphics* device = vo_graphics_renderDevice;
  if (!device) return 0;
  vo_graphics_context->p_Validate();
  return device->DrawPoly(verts);
}

int vo_graphics_DrawPoly2(const Array<float>& verts, c_Image* image, int frame) {
  gxtkGraphics* device = vo_graphics_renderDevice;
  c_Frame* f = FrameOf(image, frame);
  // FrameOf has already covered a null image, so the image can be dereferenced below.
  if (!device || !f) return 0;
  vo_graphics_context->p_Validate();
  return device->DrawPoly2(verts, image->m_surface, f->m_x, f->m_y);
}

int vo_graphics_DrawImage(c_Image* image, float x, float y, int frame) {
  gxtkGraphics* device = vo_graphics_renderDevice;
  c_Frame* f = FrameOf(image, frame);
  if (!device || !f) return 0;
  vo_graphics_context->p_Validate();
  // The handle is subtracted in current coordinates, before the matrix applies: a handle of (8, 8)
  // drawn at (100, 50) puts the corner at (92, 42).
  DrawFrameAt(device, image, f, x - image->m_handleX, y - image->m_handleY);
  return 0;
}

int vo_graphics_DrawImage2(c_Image* image, float x, float y, float rotation, float scaleX, float scaleY,
                           int frame) {
  gxtkGraphics* device = vo_graphics_renderDevice;
  c_Frame* f = FrameOf(image, frame);
  // Leaving before the push keeps the matrix stack balanced.
  if (!device || !f) return 0;
  vo_graphics_PushMatrix();
  // The last transform applies first: the handle moves to the origin, then scaling, rotation and
  // the move to (x, y) follow. With handle (8, 8), scale 2, no rotation and position (100, 50),
  // the corner lands at 100 - 8 * 2 = 84 and 50 - 16 = 34.
  vo_graphics_Translate(x, y);
  vo_graphics_Rotate(rotation);
  vo_graphics_Scale(scaleX, scaleY);
  vo_graphics_Translate(-image->m_handleX, -image->m_handleY);
  vo_graphics_context->p_Validate();
  // The corner is (0, 0) because the handle offset is already in the matrix.
  DrawFrameAt(device, image, f, 0, 0);
  vo_graphics_PopMatrix();
  return 0;
}
