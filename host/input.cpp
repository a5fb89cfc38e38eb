// Module functions of input: thin, range-checked reads of vo_input_device's state.
// A query made before the device exists reads as nothing pressed.
#include "host/input.h"

// Answers the game's input queries from one shared device, held in a collector root. Mouse
// buttons, fingers and joystick buttons are first turned into codes of the same table as the keys,
// then looked up through Down. vo_input_GetChar uses up the character it returns, while the other
// queries leave the device unchanged.
gc_root<c_InputDevice> vo_input_device;

namespace {

bool Down(int code) { return vo_input_device && vo_input_device->p_KeyDown(code); }

bool JoyIndexValid(int index, int port) {
    return vo_input_device && index >= 0 && index < 2 && port >= 0 && port < c_InputDevice::kJoyPorts;
}

}  // namespace

void vo_input_SetInputDevice(c_InputDevice* device) { vo_input_device = device; }

bool vo_input_KeyDown(int code) { return Down(code); }
int vo_input_KeyHit(int code) { return vo_input_device ? vo_input_device->p_KeyHit(code) : 0; }
int vo_input_GetChar() { return vo_input_device ? vo_input_device->p_GetChar() : 0; }

bool vo_input_MouseDown(int button) { return button >= 0 && button <= 510 && Down(1 + button); }
float vo_input_MouseX() { return vo_input_device ? vo_input_device->p_MouseX() : 0.0f; }
float vo_input_MouseY() { return vo_input_device ? vo_input_device->p_MouseY() : 0.0f; }

bool vo_input_TouchDown(int finger) {
    // Summed in 64 bits, since a finger near the int limit would overflow a 32-bit sum before the
    // range test.
    const long long code = c_InputDevice::kTouchBase + (long long)finger;
    return code > 0 && code < c_InputDevice::kKeyCount && Down(int(code));
}
float vo_input_TouchX(int index) { return vo_input_device ? vo_input_device->p_TouchX(index) : 0.0f; }
float vo_input_TouchY(int index) { return vo_input_device ? vo_input_device->p_TouchY(index) : 0.0f; }

bool vo_input_JoyDown(int button, int port) {
    // Port 1, button 3 gives 32 | 3 | 256 = 291. A negative button becomes a huge unsigned value
    // and fails the range test.
    const unsigned code = ((unsigned(port) * 32u) | unsigned(button)) | 256u;
    return code < unsigned(c_InputDevice::kKeyCount) && Down(int(code));
}
float vo_input_JoyX(int index, int port) {
    return JoyIndexValid(index, port) ? vo_input_device->p_JoyX(index, port) : 0.0f;
}
float vo_input_JoyY(int index, int port) {
    return JoyIndexValid(index, port) ? vo_input_device->p_JoyY(index, port) : 0.0f;
}
