// Resource path mapping of the windowed host and the data module's data-path rule.
// The two cached directories are filled once under a lock, because a background loader
// may be the first to map a path; after that they are only read, never copied, so
// worker threads never touch their reference counts.
#include "host/resource_path.h"

#include <unistd.h>

#include <climits>
#include <cstring>
#include <mutex>
#include <string>

#include "host/glfw_game.h"
#include "host/native_path.h"

namespace {

std::mutex g_dirsMutex;  // guards the first filling of m_baseDir and m_internalDir

// Whether the units of `s` from `at` on begin with the ASCII text `prefix`.
bool HasAsciiAt(const String& s, int at, const char* prefix) {
  const int n = static_cast<int>(std::strlen(prefix));
  if (at < 0 || s.Length() - at < n) return false;
  const Char* u = s.Data() + at;
  for (int i = 0; i < n; ++i) {
    if (u[i] != static_cast<Char>(static_cast<unsigned char>(prefix[i]))) return false;
  }
  return true;
}

// dir + middle + the units of `path` after `skip`, in new storage.
String Join3(const String& dir, const char* middle, const String& path, int skip) {
  std::u16string out;
  out.reserve(static_cast<size_t>(dir.Length()) + 16 + static_cast<size_t>(path.Length() - skip));
  out.append(dir.Data(), static_cast<size_t>(dir.Length()));
  for (const char* m = middle; *m; ++m) out.push_back(static_cast<Char>(*m));
  out.append(path.Data() + skip, static_cast<size_t>(path.Length() - skip));
  return String(out.data(), static_cast<int>(out.size()));
}

}  // namespace

String vo_data_FixDataPath(const String& path) {
  // A scheme ("lumo://...") or a drive letter ("D:/...") names its own location: the
  // first "/" of the path is the one right after the colon of the first ":/".
  const int colonSlash = path.Find(String(":/"));
  if (colonSlash != -1 && path.Find(String("/")) == colonSlash + 1) return path;
  if (HasAsciiAt(path, 0, "./") || HasAsciiAt(path, 0, "/")) return path;
  return String(kDataPrefix) + path;
}

String VoExecutableDir() {
  char buffer[PATH_MAX + 1];
  const ssize_t n = readlink("/proc/self/exe", buffer, PATH_MAX);
  if (n <= 0) return String(".");
  const std::string_view exe(buffer, static_cast<size_t>(n));
  const size_t slash = exe.rfind('/');
  if (slash == std::string_view::npos) return String(".");
  return VoPathFromBytes(exe.substr(0, slash));
}

String VoMapResourcePath(const String& path, const String& baseDir, const String& internalDir) {
  if (!HasAsciiAt(path, 0, kSchemePrefix)) return path;
  if (HasAsciiAt(path, 0, kDataPrefix)) return Join3(baseDir, "/data/", path, 12);
  if (HasAsciiAt(path, 0, kInternalPrefix)) return Join3(internalDir, "/", path, 16);
  if (HasAsciiAt(path, 0, kExternalPrefix)) return Join3(baseDir, "/external/", path, 16);
  return String();  // an unknown location: cannot be opened
}

String VoGlfwGame::PathToFilePath(const String& path) {
  {
    std::lock_guard<std::mutex> lock(g_dirsMutex);
    if (m_baseDir.IsEmpty()) {
      m_baseDir = VoExecutableDir();
      m_internalDir = Join3(m_baseDir, "/internal", String(), 0);
    }
  }
  return VoMapResourcePath(path, m_baseDir, m_internalDir);
}
