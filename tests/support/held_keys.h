// The keys the X server holds down. A key pressed through XTEST stays down until it is
// released, whichever client pressed it and whether or not that client is still there,
// and the server's autorepeat then keeps sending it to the window that has the focus:
// a quit key left down ends every program later tests start on the display. Test
// programs that need a display check for such keys around each test
// (tests/support/display_keys.cpp).
#pragma once

#include <string>
#include <vector>

namespace testsupport {

// The names of the keys held down on $DISPLAY (a keysym name, or the keycode as a
// number when it has none); empty when none is, or when no display opens.
std::vector<std::string> HeldKeys();

// Releases the keys HeldKeys() names, with xdotool as any key press of a test.
void ReleaseKeys(const std::vector<std::string>& keys);

}  // namespace testsupport
