// The application icon for desktop menus: the game's hero sprite (frame 1 of the clean
// sprite sheet) on a dark tile with the glitch colours' stripes, drawn once at 256 ×
// 256 and reduced by area averaging to the hicolor theme's smaller sizes.
#pragma once

#include <string>

#include "tools/datagen/canvas.h"

namespace datagen {

inline constexpr int kIconSizes[] = {16, 24, 32, 48, 64, 128, 256};

// The icon at `size` pixels square.
Canvas MakeAppIcon(int size);
// Writes DIR/hicolor/<n>x<n>/apps/NAME.png for every size (NAME: the application's
// component id, which the desktop entry names as its icon); false after saying which
// file failed.
bool WriteAppIcons(const std::string& dir, const std::string& name);

}  // namespace datagen
