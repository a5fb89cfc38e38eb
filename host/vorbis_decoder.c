/* Builds the stb_vorbis Ogg Vorbis decoder once, under our own symbol names, so the
 * sanitizer builds instrument it like the rest of the program. Nothing else lives
 * here; the loader that uses it is ogg.cpp. */
#include "host/vorbis_names.h"

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#pragma GCC diagnostic ignored "-Wunused-value"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmisleading-indentation"
#endif
#include <stb/stb_vorbis.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif
