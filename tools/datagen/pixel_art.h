// Decoding of ASCII-art pictures (rows of palette letters, see palette.h) into
// canvases, at an integer pixel scale. The art tables themselves live in sprites.cpp.
#pragma once

#include <string_view>

#include "tools/datagen/canvas.h"

namespace datagen {

// Rows are separated by newlines; blank lines at either end are ignored. Every row
// must have the same length. A picture whose rows do not line up aborts the generator,
// because it is a mistake in the art table.
Canvas DecodeArt(std::string_view art, int scale = 1);

// Reports a fatal generator error and exits with status 1.
[[noreturn]] void Fail(std::string_view what);

}  // namespace datagen
