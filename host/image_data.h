// Picture decoding for the host's LoadImageData: opens the file through the host (so
// resource paths apply), decodes it with stb_image and reports the bytes to the
// collector. Shared by every host that decodes pictures; it makes no OpenGL call.
#pragma once

#include "host/game.h"

// Rows top to bottom, `depth` bytes per pixel (the file's own channel count, 1 to 4);
// null for a file that cannot be opened or decoded, or one wider or taller than the
// host accepts. The caller frees the buffer.
unsigned char* VoDecodeImageFile(VoGame& host, const String& path, int* width, int* height, int* depth);
