// RIFF WAVE reader for uncompressed PCM: the format chunk first, then any chunks
// up to "data". Every size read from the file is checked against the bytes that
// are really left, so a hostile header can neither over-read nor over-allocate.
#include "host/wav.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kPcmFormatTag = 1;
constexpr uint32_t kFormatChunkBaseSize = 16;

// The part of the file still ahead of the reader, or -1 when the file cannot seek.
long BytesLeft(std::FILE* file) {
    long here = std::ftell(file);
    if (here < 0 || std::fseek(file, 0, SEEK_END) != 0) return -1;
    long end = std::ftell(file);
    if (std::fseek(file, here, SEEK_SET) != 0 || end < here) return -1;
    return end - here;
}

bool ReadTag(std::FILE* file, char tag[4]) { return std::fread(tag, 1, 4, file) == 4; }

bool ReadU32(std::FILE* file, uint32_t& out) {
    unsigned char b[4];
    if (std::fread(b, 1, 4, file) != 4) return false;
    out = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    return true;
}

bool ReadU16(std::FILE* file, uint32_t& out) {
    unsigned char b[2];
    if (std::fread(b, 1, 2, file) != 2) return false;
    out = uint32_t(b[0]) | uint32_t(b[1]) << 8;
    return true;
}

// Skips n bytes, refusing to move past the end of the file.
bool Skip(std::FILE* file, uint32_t n) {
    long left = BytesLeft(file);
    if (left >= 0) {
        if (n > uint64_t(left)) return false;
        return std::fseek(file, long(n), SEEK_CUR) == 0;
    }
    unsigned char scratch[512];
    while (n > 0) {
        size_t step = n < sizeof scratch ? n : sizeof scratch;
        if (std::fread(scratch, 1, step, file) != step) return false;
        n -= uint32_t(step);
    }
    return true;
}

// RIFF pads odd-sized chunks with one zero byte, but some writers leave it out.
// A chunk tag never starts with a zero byte, so a zero here can only be padding.
void SkipPadByte(std::FILE* file) {
    int c = std::fgetc(file);
    if (c != 0 && c != EOF) std::ungetc(c, file);
}

// Reads the `want` bytes of sample data. A data chunk that claims more than the file
// holds (a cut file, or a streaming writer's placeholder size) is refused: null, and
// nothing larger than the bytes really left is ever allocated.
unsigned char* ReadData(std::FILE* file, uint32_t want) {
    long left = BytesLeft(file);
    if (left >= 0) {
        if (want == 0 || want > uint64_t(left)) return nullptr;
        auto* data = static_cast<unsigned char*>(std::malloc(want));
        if (data && std::fread(data, 1, want, file) != want) {
            std::free(data);
            return nullptr;
        }
        return data;
    }
    // Unseekable stream: grow in blocks so memory follows the bytes actually read.
    size_t got = 0, cap = 0;
    unsigned char* data = nullptr;
    while (got < want) {
        size_t step = want - got < 65536 ? want - got : 65536;
        if (got + step > cap) {
            cap = got + step;
            auto* grown = static_cast<unsigned char*>(std::realloc(data, cap));
            if (!grown) break;
            data = grown;
        }
        size_t n = std::fread(data + got, 1, step, file);
        got += n;
        if (n < step) break;
    }
    if (got < want) {
        std::free(data);
        return nullptr;
    }
    return data;
}

}  // namespace

unsigned char* LoadWAV(std::FILE* file, int& length, int& channels, int& format, int& hertz) {
    if (!file) return nullptr;
    char tag[4];
    uint32_t riffSize = 0;
    if (!ReadTag(file, tag) || std::memcmp(tag, "RIFF", 4) != 0) return nullptr;
    if (!ReadU32(file, riffSize)) return nullptr;
    if (!ReadTag(file, tag) || std::memcmp(tag, "WAVE", 4) != 0) return nullptr;

    // The format chunk must come first.
    uint32_t fmtSize = 0, formatTag = 0, numChannels = 0, rate = 0, byteRate = 0, align = 0, bits = 0;
    if (!ReadTag(file, tag) || std::memcmp(tag, "fmt ", 4) != 0) return nullptr;
    if (!ReadU32(file, fmtSize) || fmtSize < kFormatChunkBaseSize) return nullptr;
    if (!ReadU16(file, formatTag) || formatTag != kPcmFormatTag) return nullptr;
    if (!ReadU16(file, numChannels) || !ReadU32(file, rate) || !ReadU32(file, byteRate) ||
        !ReadU16(file, align) || !ReadU16(file, bits))
        return nullptr;
    // A depth between whole bytes (12 bits in 16-bit containers, 20 in 24) is a layout
    // this reader cannot hand on as plain PCM: refused rather than played as noise.
    if (bits % 8 != 0) return nullptr;
    uint32_t bytesPerSample = bits / 8;
    if (numChannels == 0 || bytesPerSample == 0 || rate == 0 || rate > 0x7fffffff) return nullptr;
    if (!Skip(file, fmtSize - kFormatChunkBaseSize)) return nullptr;
    if (fmtSize & 1) SkipPadByte(file);

    // The block alignment is the real distance between frames. Where it is wider than
    // the samples need, each channel's sample sits in a container of align / channels
    // bytes, left-justified (its bytes are the container's last ones); a block too
    // small for one frame, or not whole containers, is a header that contradicts itself.
    // Writers that leave the alignment 0 get the frame the depth implies.
    const uint32_t frameBytes = numChannels * bytesPerSample;
    const uint32_t blockBytes = align == 0 ? frameBytes : align;
    if (blockBytes < frameBytes || blockBytes % numChannels != 0) return nullptr;
    for (;;) {
        uint32_t size = 0;
        if (!ReadTag(file, tag) || !ReadU32(file, size)) return nullptr;
        if (std::memcmp(tag, "data", 4) != 0) {
            if (!Skip(file, size)) return nullptr;
            if (size & 1) SkipPadByte(file);
            continue;
        }
        unsigned char* data = ReadData(file, size);
        uint64_t frames = data ? size / blockBytes : 0;
        if (frames == 0 || frames * blockBytes > 0x7fffffff) {
            std::free(data);
            return nullptr;
        }
        if (blockBytes != frameBytes) {
            // Packed in place: every write lands at or before the bytes it was read from.
            const uint32_t container = blockBytes / numChannels;
            const uint32_t skip = container - bytesPerSample;
            unsigned char* out = data;
            for (uint64_t f = 0; f < frames; ++f) {
                for (uint32_t c = 0; c < numChannels; ++c) {
                    std::memmove(out, data + f * blockBytes + c * container + skip, bytesPerSample);
                    out += bytesPerSample;
                }
            }
        }
        length = int(frames);
        channels = int(numChannels);
        format = int(bytesPerSample);
        hertz = int(rate);
        return data;
    }
}
