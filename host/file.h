// File access of the host: an owning FILE handle, the block size and size limit of
// whole-file loads, and readInt for binary formats. The host object's file operations
// (OpenFile, LoadData, LoadString, LoadState, SaveState) are declared in host/game.h;
// path mapping is host/resource_path.h.
#pragma once

#include <cstdio>
#include <memory>

#include "runtime/string.h"

inline constexpr int kFileBlockSize = 4096;             // whole files are read in these blocks
inline constexpr int kMaxDataFileBytes = 256 << 20;     // LoadData refuses larger files
inline constexpr int kMaxStateFileBytes = 16 << 20;  // LoadState refuses larger files
inline constexpr const char* kStateFilePath = "./.lumostate";  // the persisted state, in the working directory

// SaveState results.
inline constexpr int kSaveOk = 0;
inline constexpr int kSaveCannotCreate = -1;
inline constexpr int kSaveShortWrite = -2;

struct VoFileCloser {
  void operator()(FILE* f) const {
    if (f) std::fclose(f);
  }
};
// Closes its file when it goes out of scope.
using VoFile = std::unique_ptr<FILE, VoFileCloser>;

// A malloc'd block released with free() when it goes out of scope.
struct VoFreeDeleter {
  void operator()(void* p) const;
};
using VoMallocBlock = std::unique_ptr<unsigned char, VoFreeDeleter>;

// 4 bytes as a little-endian 32-bit integer, or -1 when 4 bytes could not be read.
int readInt(FILE* file);

// Opens a real (already mapped) file-system path, given as 16-bit text, with an fopen
// mode; the handle is not inherited by started programs. Null for an empty path.
FILE* VoOpenFilePath(const String& filePath, const char* mode);
