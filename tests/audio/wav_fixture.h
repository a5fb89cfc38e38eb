// Builds RIFF WAVE files in memory for the decoder tests: a valid file by default,
// with knobs for every header field and chunk a hostile or unusual file may change.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace wavfix {

using Bytes = std::vector<unsigned char>;

inline void Put16(Bytes& b, uint32_t v) {
    b.push_back(v & 0xff);
    b.push_back((v >> 8) & 0xff);
}
inline void Put32(Bytes& b, uint32_t v) {
    Put16(b, v & 0xffff);
    Put16(b, v >> 16);
}
inline void PutTag(Bytes& b, const char* tag) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<unsigned char>(tag[i]));
}

struct Chunk {
    std::string tag;
    Bytes body;
    int64_t sizeField = -1;  // -1: the body's real size
    bool pad = true;         // add the RIFF pad byte after an odd-sized body
};

struct WavShape {
    uint32_t formatTag = 1;
    uint32_t channels = 1;
    uint32_t rate = 22050;
    uint32_t bits = 16;
    uint32_t fmtExtra = 0;    // bytes after the 16 standard format bytes
    bool withFmt = true;
    std::vector<Chunk> before;  // chunks between "fmt " and "data"
    bool withData = true;
    Bytes data;
    int64_t dataSizeField = -1;
    int64_t alignField = -1;  // -1: channels times the bytes of `bits`
};

// A ramp of `bytes` bytes, so a shorter read is easy to tell from the right prefix.
inline Bytes Ramp(size_t bytes) {
    Bytes b(bytes);
    for (size_t i = 0; i < bytes; ++i) b[i] = static_cast<unsigned char>(i * 7 + 3);
    return b;
}

inline void PutChunk(Bytes& out, const Chunk& c) {
    PutTag(out, c.tag.c_str());
    Put32(out, c.sizeField >= 0 ? uint32_t(c.sizeField) : uint32_t(c.body.size()));
    out.insert(out.end(), c.body.begin(), c.body.end());
    if (c.pad && (c.body.size() & 1)) out.push_back(0);
}

inline Bytes Build(const WavShape& s) {
    Bytes out;
    PutTag(out, "RIFF");
    Put32(out, 0);  // patched below
    PutTag(out, "WAVE");
    if (s.withFmt) {
        Chunk fmt{"fmt ", {}};
        Put16(fmt.body, s.formatTag);
        Put16(fmt.body, s.channels);
        Put32(fmt.body, s.rate);
        Put32(fmt.body, s.rate * s.channels * (s.bits / 8));
        Put16(fmt.body, s.alignField >= 0 ? uint32_t(s.alignField) : s.channels * (s.bits / 8));
        Put16(fmt.body, s.bits);
        for (uint32_t i = 0; i < s.fmtExtra; ++i) fmt.body.push_back(0xEE);
        PutChunk(out, fmt);
    }
    for (const Chunk& c : s.before) PutChunk(out, c);
    if (s.withData) PutChunk(out, Chunk{"data", s.data, s.dataSizeField, false});
    uint32_t riff = uint32_t(out.size() - 8);
    for (int i = 0; i < 4; ++i) out[4 + i] = (riff >> (8 * i)) & 0xff;
    return out;
}

// A real file holding the bytes, positioned at its start; closed by the caller.
inline std::FILE* AsFile(const Bytes& b) {
    std::FILE* f = std::tmpfile();
    if (!f) return nullptr;
    if (!b.empty()) std::fwrite(b.data(), 1, b.size(), f);
    std::rewind(f);
    return f;
}

}  // namespace wavfix
