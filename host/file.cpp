// The host object's file operations: opening by resource path, whole-file loads as
// bytes or text, and readInt. Each call opens, reads and closes its own file and keeps
// no shared state, so loaders may call these on a background thread. The state file is
// host/state.cpp.
#include "host/file.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "host/game.h"
#include "host/native_path.h"
#include "runtime/gc.h"  // gc_ext_malloced

void VoFreeDeleter::operator()(void* p) const { std::free(p); }

FILE* VoOpenFilePath(const String& filePath, const char* mode) {
  if (filePath.IsEmpty()) return nullptr;
  const std::string path = VoPathToBytes(filePath);
  // A zero unit would silently cut the name short and open another file.
  if (path.find('\0') != std::string::npos) return nullptr;
  std::string m = mode;
  m += 'e';  // close-on-exec: a started browser must not inherit the save file
  return std::fopen(path.c_str(), m.c_str());
}

FILE* VoGame::OpenFile(const String& path, const String& mode) {
  const String filePath = PathToFilePath(path);
  if (filePath.IsEmpty()) return nullptr;
  return VoOpenFilePath(filePath, mode.ToNarrow().c_str());
}

unsigned char* VoGame::LoadData(const String& path, int* plength) {
  VoFile file(OpenFile(path, String("rb")));
  if (!file) return nullptr;
  // Blocks of 4096 bytes until a read comes back short, then one block of exactly the
  // file's length. A file that grows past the limit while being read is refused.
  std::vector<unsigned char> bytes;
  unsigned char block[kFileBlockSize];
  for (;;) {
    const size_t n = std::fread(block, 1, sizeof block, file.get());
    if (bytes.size() + n > static_cast<size_t>(kMaxDataFileBytes)) return nullptr;
    bytes.insert(bytes.end(), block, block + n);
    if (n < sizeof block) break;
  }
  if (std::ferror(file.get())) return nullptr;  // a directory, or an I/O error
  const size_t length = bytes.size();
  auto* data = static_cast<unsigned char*>(std::malloc(length ? length : 1));
  if (!data) return nullptr;
  if (length) std::memcpy(data, bytes.data(), length);
  if (plength) *plength = static_cast<int>(length);
  gc_ext_malloced(static_cast<int>(length));
  return data;
}

String VoGame::LoadString(const String& path) {
  VoFile file(OpenFile(path, String("rb")));
  if (!file) return String();
  return String::Load(file.get());
}

int readInt(FILE* file) {
  unsigned char b[4];
  if (!file || std::fread(b, 1, 4, file) != 4) return -1;
  const unsigned v = static_cast<unsigned>(b[0]) | static_cast<unsigned>(b[1]) << 8 |
                     static_cast<unsigned>(b[2]) << 16 | static_cast<unsigned>(b[3]) << 24;
  return static_cast<int>(v);
}
