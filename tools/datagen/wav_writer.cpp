// WAV output: a 44-byte canonical header and little-endian 16-bit samples.
#include "tools/datagen/wav_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>

namespace datagen {

namespace {

// Builds a complete WAV image in memory, header then samples, and writes it in one call. The Put
// helpers append low byte first by shifting, so the result does not depend on the machine's byte
// order.
void Put16(std::vector<uint8_t>& b, uint32_t v) {
  b.push_back(v & 0xFF);
  b.push_back((v >> 8) & 0xFF);
}
void Put32(std::vector<uint8_t>& b, uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}
void PutTag(std::vector<uint8_t>& b, const char* tag) { b.insert(b.end(), tag, tag + 4); }

}  // namespace

bool WriteWav(const std::string& path, const std::vector<float>& samples, int rate) {
  const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
  std::vector<uint8_t> b;
  b.reserve(44 + dataBytes);
  PutTag(b, "RIFF");
  // Counts what follows this field: the 44-byte header less its first 8 bytes, plus the samples.
  Put32(b, 36 + dataBytes);
  PutTag(b, "WAVE");
  PutTag(b, "fmt ");
  Put32(b, 16);
  Put16(b, 1);  // PCM
  Put16(b, 1);  // mono
  Put32(b, rate);
  Put32(b, rate * 2);
  Put16(b, 2);
  Put16(b, 16);
  PutTag(b, "data");
  Put32(b, dataBytes);
  for (float s : samples) {
    // Clamping first keeps the value within int16_t; −1 maps to −32767, so both polarities scale
    // alike.
    const long v = std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f);
    Put16(b, static_cast<uint32_t>(static_cast<int16_t>(v)) & 0xFFFF);
  }
  std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(path.c_str(), "wb"), std::fclose);
  return f && std::fwrite(b.data(), 1, b.size(), f.get()) == b.size();
}

}  // namespace datagen
