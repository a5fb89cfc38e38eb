// Display modes: the application's enumeration of the host's video modes into distinct
// c_DisplayMode records and its desktop mode. Which modes the host reports is
// host/video_modes.cpp.
#include "app/display_mode.h"

#include "app/app.h"

Array<c_DisplayMode*> vo_app__DistinctModes(const Array<VoDisplayMode*>& modes) {
  c_IntMap* seen = (new c_IntMap())->m_new();
  c_Stack* list = (new c_Stack())->m_new();
  for (VoDisplayMode* mode : modes) {
    const int key = static_cast<int>(static_cast<unsigned>(mode->m_width) << 16 | static_cast<unsigned>(mode->m_height));
    if (seen->p_Contains(key)) continue;
    c_DisplayMode* entry = (new c_DisplayMode())->m_new(mode->m_width, mode->m_height);
    seen->p_Set(key, entry);
    list->p_Push(entry);
  }
  return list->p_ToArray();
}

c_DisplayMode* vo_app_EnumDisplayModes() {
  vo_app__displayModes = vo_app__DistinctModes(vo_app__game->GetDisplayModes());
  VoDisplayMode* desktop = vo_app__game->GetDesktopMode();
  vo_app__desktopMode = desktop ? (new c_DisplayMode())->m_new(desktop->m_width, desktop->m_height)
                                : (new c_DisplayMode())->m_new(vo_app__devWidth, vo_app__devHeight);
  return vo_app__desktopMode;
}
