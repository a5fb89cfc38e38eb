// Ogg Vorbis loader: decodes a whole stream from an open file into interleaved
// 16-bit PCM. It does not own or close the file.
#pragma once

#include <cstdio>

// On success returns a malloc'd buffer (the caller frees it) and sets length (sample
// frames decoded), channels, format (always 2 bytes per sample) and hertz; a stream
// that cannot be opened, yields no audio, has more than two channels or lasts more
// than ten minutes gives null (the last two before any decoding).
unsigned char* LoadOGG(std::FILE* file, int& length, int& channels, int& format, int& hertz);
