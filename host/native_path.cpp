// The lossless mapping between file-system names and 16-bit text (host/native_path.h).
#include "host/native_path.h"

#include <vector>

namespace {

// A lone low surrogate cannot come from valid input, since Sequence rejects encoded surrogates, so
// a unit in this range marks an escaped byte unambiguously.
constexpr Char kEscapeBase = 0xDC00;  // U+DC80..U+DCFF stand for the bytes 0x80..0xFF

bool Continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Length of the valid UTF-8 sequence at p[0..n), and its code point; 0 when invalid
// (overlong forms, encoded surrogates and values above U+10FFFF are invalid).
int Sequence(const unsigned char* p, size_t n, unsigned& cp) {
  // Reads p[0] before looking at n, so callers must pass at least one byte.
  const unsigned c = p[0];
  if (c < 0x80) {
    cp = c;
    return 1;
  }
  int len = 0;
  // Smallest code point that needs this length; C0 80 decodes to 0, below 0x80, and is rejected as
  // overlong.
  unsigned min = 0;
  if ((c & 0xE0) == 0xC0) {
    len = 2, cp = c & 0x1F, min = 0x80;
  } else if ((c & 0xF0) == 0xE0) {
    len = 3, cp = c & 0x0F, min = 0x800;
  } else if ((c & 0xF8) == 0xF0) {
    len = 4, cp = c & 0x07, min = 0x10000;
  } else {
    return 0;
  }
  // Must precede the loop, which would otherwise read past the end on a truncated sequence.
  if (n < size_t(len)) return 0;
  for (int i = 1; i < len; ++i) {
    if (!Continuation(p[i])) return 0;
    cp = cp << 6 | (p[i] & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return len;
}

void PutUtf8(std::string& out, unsigned cp) {
  if (cp < 0x80) {
    out.push_back(char(cp));
  } else if (cp < 0x800) {
    out.push_back(char(0xC0 | cp >> 6));
    out.push_back(char(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(char(0xE0 | cp >> 12));
    out.push_back(char(0x80 | (cp >> 6 & 0x3F)));
    out.push_back(char(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(char(0xF0 | cp >> 18));
    out.push_back(char(0x80 | (cp >> 12 & 0x3F)));
    out.push_back(char(0x80 | (cp >> 6 & 0x3F)));
    out.push_back(char(0x80 | (cp & 0x3F)));
  }
}

}  // namespace

String VoPathFromBytes(std::string_view bytes) {
  std::vector<Char> units;
  units.reserve(bytes.size());
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  size_t i = 0;
  while (i < bytes.size()) {
    unsigned cp = 0;
    const int len = Sequence(p + i, bytes.size() - i, cp);
    if (len == 0) {
      // Only the failing byte is consumed, so decoding resumes at the next one: E2 41 gives
      // U+DCE2, then 'A'.
      units.push_back(Char(kEscapeBase + p[i]));  // always >= 0x80 here
      i += 1;
      continue;
    }
    if (cp >= 0x10000) {
      // U+1F600 leaves 0xF600, which splits into D83D and DE00.
      cp -= 0x10000;
      units.push_back(Char(0xD800 + (cp >> 10)));
      units.push_back(Char(0xDC00 + (cp & 0x3FF)));
    } else {
      units.push_back(Char(cp));
    }
    i += size_t(len);
  }
  return String(units.data(), int(units.size()));
}

std::string VoPathToBytes(const String& path) {
  std::string out;
  // Three bytes per unit is the upper bound: a surrogate pair takes four for two units.
  out.reserve(size_t(path.Length()) * 3);
  const Char* u = path.Data();
  const int n = path.Length();
  for (int i = 0; i < n; ++i) {
    const unsigned c = u[i];
    // Pairs are tested before escapes because a low half can lie in the escape range: U+1F480 is
    // D83D DC80, and its second unit is no escaped byte.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && u[i + 1] >= 0xDC00 && u[i + 1] <= 0xDFFF) {
      PutUtf8(out, 0x10000 + ((c - 0xD800) << 10) + (u[i + 1] - 0xDC00u));
      ++i;
    } else if (c >= kEscapeBase + 0x80u && c <= kEscapeBase + 0xFFu) {
      out.push_back(char(c - kEscapeBase));
    } else {
      PutUtf8(out, c);  // any other lone surrogate keeps its three-byte form
    }
  }
  return out;
}
