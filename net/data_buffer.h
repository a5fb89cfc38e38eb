// Byte buffers, the unit of all network I/O: VoDataBuffer owns a fixed block of raw
// bytes; c_DataBuffer adds guarded allocation, clamped bulk copies and the "utf8" and
// "ascii" string encodings. No typed (short, int, float) access and no resizing.
#pragma once

#include "runtime/array.h"
#include "runtime/object.h"
#include "runtime/string.h"

class VoThread;

class VoDataBuffer : public Object {
 public:
  signed char* m_data = nullptr;  // null while the buffer has no memory
  int m_length = 0;               // bytes

  VoDataBuffer() = default;
  ~VoDataBuffer() override;

  // Takes `data` (malloc'd, now owned) or, when null, allocates `length` uninitialised
  // bytes. False, changing nothing, when the buffer already has memory.
  bool _New(int length, signed char* data = nullptr);
  // Loads the whole file through the host's data loader; false when the buffer already
  // has memory or nothing was found.
  bool _Load(const String& path);
  // The same load on a background thread: on success this buffer becomes the thread's
  // result. The caller keeps the buffer reachable while the thread runs.
  void _LoadAsync(const String& path, VoThread* thread);
  // Releases the memory; the buffer may be filled again afterwards.
  void Discard();
};

class c_DataBuffer : public VoDataBuffer {
 public:
  // Allocates `length` bytes; a buffer that already has memory is a runtime error.
  // `direct` is accepted and ignored.
  c_DataBuffer* m_new(int length, bool direct = false);
  c_DataBuffer* m_new2();  // no memory yet (for _Load)

  // Array elements (low 8 bits) to address + i, and back (sign-extended, -128..127).
  void p_PokeBytes(int address, const Array<int>& bytes, int offset, int count);
  void p_PeekBytes(int address, const Array<int>& bytes, int offset, int count);
  // min(count, m_length - address) sign-extended bytes from address.
  Array<int> p_PeekBytes2(int address, int count);
  // To dst (possibly this buffer, possibly overlapping).
  void p_CopyBytes(int address, c_DataBuffer* dst, int dstAddress, int count);

  // Writes as much of the encoded text as fits; returns the full encoded length.
  int p_PokeString(int address, const String& text, const String& encoding);
  String p_PeekString(int address, int count, const String& encoding);
  String p_PeekString2(int address, const String& encoding);  // to the end of the buffer
};
