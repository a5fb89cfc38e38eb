// Display modes: the windowed host's list of the primary monitor's video modes and its
// desktop mode, and the application's enumeration into distinct c_DisplayMode records.
// The list is made once at start and never refreshed; the window itself is glfw_game.cpp.
#include "host/display_mode.h"

#include <vector>

#include "host/app.h"
#include "host/glfw_game.h"

namespace {

// Modes are kept at exactly this rate or at the unknown rate 0, so a 59 or 144 Hz entry is
// dropped. The filtered host list then loses its repeated sizes before the application sees it.
constexpr int kWantedHz = 60;
constexpr int kUnknownHz = 0;

VoDisplayMode* NewHostMode(int width, int height) {
  VoDisplayMode* mode = new VoDisplayMode();
  mode->m_width = width;
  mode->m_height = height;
  return mode;
}

}  // namespace

// Counts before it allocates because the array gets its length once. Both loops must apply the
// same test, or the slots and the kept modes no longer match up.
Array<VoDisplayMode*> VoFilterDisplayModes(const VoVideoMode* modes, int count) {
  int kept = 0;
  for (int i = 0; i < count; ++i) {
    if (modes[i].refreshRate == kWantedHz || modes[i].refreshRate == kUnknownHz) ++kept;
  }
  Array<VoDisplayMode*> result(kept);
  int k = 0;
  for (int i = 0; i < count; ++i) {
    if (modes[i].refreshRate == kWantedHz || modes[i].refreshRate == kUnknownHz) {
      result[k++] = NewHostMode(modes[i].width, modes[i].height);
    }
  }
  return result;
}

Array<VoDisplayMode*> VoGlfwGame::GetDisplayModes() {
  GLFWmonitor* monitor = glfwGetPrimaryMonitor();
  int count = 0;
  const GLFWvidmode* glfwModes = monitor ? glfwGetVideoModes(monitor, &count) : nullptr;
  // With no monitor or no modes the result is an empty array, never a null one.
  if (!glfwModes || count <= 0) return Array<VoDisplayMode*>();
  // GLFW owns its mode array, so the needed fields are copied out, which also leaves the filter
  // free of GLFW types.
  std::vector<VoVideoMode> modes;
  modes.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) modes.push_back({glfwModes[i].width, glfwModes[i].height, glfwModes[i].refreshRate});
  return VoFilterDisplayModes(modes.data(), count);
}

VoDisplayMode* VoGlfwGame::GetDesktopMode() { return NewHostMode(m_desktopMode[0], m_desktopMode[1]); }

// The first mode of each size wins and the order of first appearance is kept. The map only answers
// whether a size was seen; the stack holds the order.
Array<c_DisplayMode*> vo_app__DistinctModes(const Array<VoDisplayMode*>& modes) {
  c_IntMap* seen = (new c_IntMap())->m_new();
  c_Stack* list = (new c_Stack())->m_new();
  for (VoDisplayMode* mode : modes) {
    // Width goes in the high 16 bits and height in the low 16: 1920x1080 gives 125829120 + 1080 =
    // 125830200. Keys are unique while both stay below 65536.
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
  // A host that reports no desktop mode, as the base class does by returning null, gets the
  // current device size instead.
  vo_app__desktopMode = desktop ? (new c_DisplayMode())->m_new(desktop->m_width, desktop->m_height)
                                : (new c_DisplayMode())->m_new(vo_app__devWidth, vo_app__devHeight);
  return vo_app__desktopMode;
}
