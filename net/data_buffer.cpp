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

// Decodes UTF-8 of one to three bytes per unit, stopping at the first byte that starts
// no complete, well-formed sequence; the units before it are the result.
String DecodeUtf8(const unsigned char* p, int n) {
  std::u16string units;
  units.reserve(static_cast<size_t>(n));
  int i = 0;
  while (i < n) {
    const unsigned c = p[i];
    if (c < 0x80) {
      units.push_back(static_cast<Char>(c));
      i += 1;
    } else if ((c & 0xe0) == 0xc0) {
      if (i + 1 >= n || (p[i + 1] & 0xc0) != 0x80) break;
      units.push_back(static_cast<Char>((c & 0x1f) << 6 | (p[i + 1] & 0x3f)));
      i += 2;
    } else if ((c & 0xf0) == 0xe0) {
      if (i + 2 >= n || (p[i + 1] & 0xc0) != 0x80 || (p[i + 2] & 0xc0) != 0x80) break;
      units.push_back(static_cast<Char>((c & 0x0f) << 12 | (p[i + 1] & 0x3f) << 6 | (p[i + 2] & 0x3f)));
      i += 3;
    } else {
      break;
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
