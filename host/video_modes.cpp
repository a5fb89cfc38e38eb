// Video modes of the windowed host: the primary monitor's modes filtered by refresh rate,
// and the desktop mode read when the window was made. The list is made once at start and
// never refreshed; the window itself is glfw_game.cpp.
#include "host/video_modes.h"

#include <vector>

#include "host/glfw_game.h"

namespace {

constexpr int kWantedHz = 60;
constexpr int kUnknownHz = 0;

VoDisplayMode* NewHostMode(int width, int height) {
  VoDisplayMode* mode = new VoDisplayMode();
  mode->m_width = width;
  mode->m_height = height;
  return mode;
}

}  // namespace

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
  if (!glfwModes || count <= 0) return Array<VoDisplayMode*>();
  std::vector<VoVideoMode> modes;
  modes.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) modes.push_back({glfwModes[i].width, glfwModes[i].height, glfwModes[i].refreshRate});
  return VoFilterDisplayModes(modes.data(), count);
}

VoDisplayMode* VoGlfwGame::GetDesktopMode() { return NewHostMode(m_desktopMode[0], m_desktopMode[1]); }
