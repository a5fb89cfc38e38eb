// The windowed host's joysticks: enumeration of up to four window-system joysticks
// and the thin reading of one of them. The mapping of raw axes and buttons to the
// program's joystick state is host/joystick.cpp.
#include "host/glfw_game.h"
#include "host/joystick.h"

int VoGlfwGame::CountJoysticks(bool update) {
    if (update || !m_joysFound) {
        m_joysFound = true;
        m_joyCount = 0;
        for (int jid = 0; jid < vojoy::kWindowSystemJoysticks && m_joyCount < vojoy::kMaxJoysticks; ++jid)
            if (glfwJoystickPresent(GLFW_JOYSTICK_1 + jid)) m_joyIndex[m_joyCount++] = GLFW_JOYSTICK_1 + jid;
    }
    return m_joyCount;
}

bool VoGlfwGame::PollJoystick(int port, Array<float> joyx, Array<float> joyy, Array<float> joyz, Array<bool> buttons) {
    if (!m_joysFound) CountJoysticks(false);
    if (port < 0 || port >= m_joyCount) return false;
    int axisCount = 0, buttonCount = 0;
    const float* axes = glfwGetJoystickAxes(m_joyIndex[port], &axisCount);
    if (!axes) return false;
    const unsigned char* raw = glfwGetJoystickButtons(m_joyIndex[port], &buttonCount);
    if (!raw) return false;
    return vojoy::StoreReading(vojoy::MapJoystick(axes, axisCount, raw, buttonCount), joyx, joyy, joyz, buttons);
}
