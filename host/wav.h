// RIFF WAVE reader: turns an open file into interleaved little-endian PCM.
// It does not own or close the file, and knows nothing about OpenAL.
#pragma once

#include <cstdio>

// Decodes uncompressed PCM from the current file position. On success returns a
// malloc'd buffer (the caller frees it) and sets length (whole sample frames),
// channels, format (bytes per sample) and hertz; on any failure returns null.
unsigned char* LoadWAV(std::FILE* file, int& length, int& channels, int& format, int& hertz);
