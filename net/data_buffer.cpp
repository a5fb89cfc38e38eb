// Byte buffers: memory ownership, clamped copies and the two string encodings.
// Every count is cut to what both sides hold; addresses outside the buffer move nothing.
#include "net/data_buffer.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "host/game.h"  // VoGame::LoadData, the host's whole-file loader
#include "net/thread.h"
#include "runtime/error.h"

namespace {

enum class Encoding { kUtf8, kAscii };

// The encoding named exactly "utf8" or "ascii"; any other name is a runtime error.
Encoding ParseEncoding(const String& name) {
  static const String kUtf8Name("utf8");
  static const String kAsciiName("ascii");
  if (name == kUtf8Name) return Encoding::kUtf8;
  if (name == kAsciiName) return Encoding::kAscii;
  voError(String("Invalid string encoding:") + name);
}

// Bytes available from `start` in a block of `length` bytes; 0 when start is outside.
int Room(int start, int length) {
  if (start < 0 || start > length) return 0;
  return length - start;
}

int Clamp(int count, int room_a, int room_b) {
  if (count > room_a) count = room_a;
  if (count > room_b) count = room_b;
  return count > 0 ? count : 0;
}

constexpr Char kReplacement = 0xfffd;  // stands for bytes that form no character

// Decodes UTF-8. One to three bytes give one unit each (the lead's payload bits as
// they are, so the encoder's one-by-one surrogate halves come back unchanged); four
// bytes for U+10000..U+10FFFF give a surrogate pair. A byte that starts no sequence,
// and a lead with its well-formed continuations up to a missing or malformed one (the
// end of the range included), each become one U+FFFD; decoding goes on after them, so
// one bad byte never costs the text that follows it.
String DecodeUtf8(const unsigned char* p, int n) {
  std::u16string units;
  units.reserve(static_cast<size_t>(n));
  int i = 0;
  while (i < n) {
    const unsigned c = p[i];
    if (c < 0x80) {
      units.push_back(static_cast<Char>(c));
      ++i;
      continue;
    }
    const int length = (c & 0xe0) == 0xc0 ? 2 : (c & 0xf0) == 0xe0 ? 3 : (c & 0xf8) == 0xf0 ? 4 : 1;
    int have = 1;  // the lead and the continuation bytes after it
    while (have < length && i + have < n && (p[i + have] & 0xc0) == 0x80) ++have;
    if (length == 1 || have < length) {
      units.push_back(kReplacement);
      i += have;
      continue;
    }
    unsigned cp = c & (0x7fu >> length);
    for (int k = 1; k < length; ++k) cp = cp << 6 | (p[i + k] & 0x3fu);
    i += length;
    if (length < 4) {
      units.push_back(static_cast<Char>(cp));
    } else if (cp < 0x10000 || cp > 0x10ffff) {
      units.push_back(kReplacement);  // a long form of a smaller value, or beyond Unicode
    } else {
      cp -= 0x10000;
      units.push_back(static_cast<Char>(0xd800 | cp >> 10));
      units.push_back(static_cast<Char>(0xdc00 | (cp & 0x3ff)));
    }
  }
  return String(units.data(), static_cast<int>(units.size()));
}

String DecodeAscii(const unsigned char* p, int n) {
  std::u16string units(p, p + n);
  return String(units.data(), n);
}

}  // namespace

// ---- VoDataBuffer ----------------------------------------------------------------------

VoDataBuffer::~VoDataBuffer() { std::free(m_data); }

bool VoDataBuffer::_New(int length, signed char* data) {
  if (m_data) return false;
  if (!data) {
    if (length < 0) return false;
    // malloc(0) may give null; one spare byte keeps "has memory" true for empty buffers.
    data = static_cast<signed char*>(std::malloc(static_cast<size_t>(length) + 1));
    if (!data) return false;
  }
  m_data = data;
  m_length = length;
  return true;
}

bool VoDataBuffer::_Load(const String& path) {
  if (m_data || !VoGame::_game) return false;
  int length = 0;
  unsigned char* bytes = VoGame::_game->LoadData(path, &length);
  if (!bytes) return false;
  m_data = reinterpret_cast<signed char*>(bytes);
  m_length = length;
  return true;
}

void VoDataBuffer::_LoadAsync(const String& path, VoThread* thread) {
  if (_Load(path)) thread->SetResult__UNSAFE__(this);
}

void VoDataBuffer::Discard() {
  std::free(m_data);
  m_data = nullptr;
  m_length = 0;
}

// ---- c_DataBuffer ----------------------------------------------------------------------

c_DataBuffer* c_DataBuffer::m_new(int length, bool direct) {
  (void)direct;
  if (!_New(length)) voError("Allocate DataBuffer failed");
  return this;
}

c_DataBuffer* c_DataBuffer::m_new2() { return this; }

void c_DataBuffer::p_PokeBytes(int address, const Array<int>& bytes, int offset, int count) {
  const int n = Clamp(count, Room(address, m_length), Room(offset, bytes.Length()));
  for (int i = 0; i < n; ++i) m_data[address + i] = static_cast<signed char>(bytes[offset + i]);
}

void c_DataBuffer::p_PeekBytes(int address, const Array<int>& bytes, int offset, int count) {
  const int n = Clamp(count, Room(address, m_length), Room(offset, bytes.Length()));
  for (int i = 0; i < n; ++i) bytes[offset + i] = m_data[address + i];
}

Array<int> c_DataBuffer::p_PeekBytes2(int address, int count) {
  const int n = Clamp(count, Room(address, m_length), count);
  Array<int> bytes(n);
  for (int i = 0; i < n; ++i) bytes[i] = m_data[address + i];
  return bytes;
}

void c_DataBuffer::p_CopyBytes(int address, c_DataBuffer* dst, int dstAddress, int count) {
  const int n = Clamp(count, Room(address, m_length), Room(dstAddress, dst->m_length));
  if (n == 0) return;
  // Moving down copies first to last, moving up last to first, so an overlapping move
  // within one buffer reads every byte before it is overwritten.
  signed char* from = m_data + address;
  signed char* to = dst->m_data + dstAddress;
  if (address >= dstAddress) {
    for (int i = 0; i < n; ++i) to[i] = from[i];
  } else {
    for (int i = n - 1; i >= 0; --i) to[i] = from[i];
  }
}

int c_DataBuffer::p_PokeString(int address, const String& text, const String& encoding) {
  const int room = Room(address, m_length);
  if (ParseEncoding(encoding) == Encoding::kAscii) {
    const int n = Clamp(text.Length(), room, text.Length());
    for (int i = 0; i < n; ++i) m_data[address + i] = static_cast<signed char>(text[i]);
    return text.Length();
  }
  // Surrogate halves are encoded one by one, three bytes each, like any other unit.
  const std::string bytes = text.ToUtf8();
  const int encoded = static_cast<int>(bytes.size());
  const int n = Clamp(encoded, room, encoded);
  if (n > 0) std::memcpy(m_data + address, bytes.data(), static_cast<size_t>(n));
  return encoded;
}

String c_DataBuffer::p_PeekString(int address, int count, const String& encoding) {
  const Encoding e = ParseEncoding(encoding);
  const int n = Clamp(count, Room(address, m_length), count);
  if (n == 0) return String();
  const unsigned char* p = reinterpret_cast<const unsigned char*>(m_data + address);
  return e == Encoding::kUtf8 ? DecodeUtf8(p, n) : DecodeAscii(p, n);
}

String c_DataBuffer::p_PeekString2(int address, const String& encoding) {
  return p_PeekString(address, Room(address, m_length), encoding);
}
