// The drawing context's font: an explicit font image, or the built-in one, loaded the
// first time it is asked for. Drawing text with it is left to the callers (the
// framework draws its text from its own font images).
#include "graphics/context.h"
#include "graphics/image.h"

int vo_graphics_SetFont(c_Image* font, int firstChar) {
  c_GraphicsContext* c = vo_graphics_context;
  if (!font) {
    if (!c->m_defaultFont) {
      c->m_defaultFont = vo_graphics_LoadImage(String(kBuiltinFontPath), kBuiltinFontGlyphs, kImageXPadding);
    }
    font = c->m_defaultFont;
    firstChar = kBuiltinFontFirstChar;
  }
  c->m_font = font;
  c->m_firstChar = firstChar;
  return 0;
}
