// Writing of 16-bit PCM WAV files (RIFF, "fmt " chunk first, then "data").
#pragma once

#include <string>
#include <vector>

namespace datagen {

// Writes mono samples (-1..1, clamped) at the given rate; false when the file cannot
// be written.
bool WriteWav(const std::string& path, const std::vector<float>& samples, int rate);

}  // namespace datagen
