// File-system names as 16-bit text and back, without loss: Linux names are bytes,
// usually UTF-8 but not always. Valid UTF-8 (including characters outside the Basic
// Multilingual Plane, as surrogate pairs) becomes its characters; every byte that is
// not part of valid UTF-8 becomes the lone unit U+DC00 + byte, which turns back into
// that same byte. Text of the game itself (state, network) keeps String's own UTF-8.
#pragma once

#include <string>
#include <string_view>

#include "runtime/string.h"

String VoPathFromBytes(std::string_view bytes);
std::string VoPathToBytes(const String& path);
