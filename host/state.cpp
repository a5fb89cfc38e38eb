// The persisted state: one text kept as UTF-8 in "./.lumostate" in the working
// directory. Saving never destroys the previous save: the text goes to a temporary
// file beside it, is flushed and synced, and only then renamed over the old file, so a
// crash, a full disk or a short write leaves the old file as it was. A temporary left
// by a save that was interrupted (the program killed mid-save) is removed by the next
// save that succeeds.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/file.h"
#include "host/game.h"
#include "host/native_path.h"

namespace {

// The file a save really replaces: the target of a symbolic link, so a linked save
// file stays linked. Unchanged when it does not exist yet.
std::string SaveDestination(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
  char resolved[PATH_MAX];
  if (!realpath(path.c_str(), resolved)) return path;
  return resolved;
}

// The directory part of a path, for syncing the rename.
std::string DirectoryOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

void SyncDirectory(const std::string& dir) {
  const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);  // best effort: the rename itself is already atomic
  close(fd);
}

// The temporary a save of `destination` by process `pid` writes.
std::string TempFileFor(const std::string& destination, long pid) {
  return destination + "." + std::to_string(pid) + ".tmp";
}

// Removes "<state file>.<pid>.tmp" files beside the state file whose process is gone
// (or is this one: its own save has just been renamed). A save in progress in another
// running copy of the game keeps its temporary.
void RemoveStaleTempFiles(const std::string& destination) {
  const std::string dir = DirectoryOf(destination);
  const size_t slash = destination.rfind('/');
  const std::string prefix = (slash == std::string::npos ? destination : destination.substr(slash + 1)) + ".";
  DIR* d = opendir(dir.c_str());
  if (!d) return;
  while (const dirent* e = readdir(d)) {
    const std::string name = e->d_name;
    constexpr size_t kSuffix = 4;  // ".tmp"
    if (name.size() <= prefix.size() + kSuffix || name.compare(0, prefix.size(), prefix) != 0 ||
        name.compare(name.size() - kSuffix, kSuffix, ".tmp") != 0)
      continue;
    const std::string digits = name.substr(prefix.size(), name.size() - prefix.size() - kSuffix);
    if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos) continue;
    const long pid = std::stol(digits);
    const bool gone = pid == getpid() || pid <= 0 || (kill(pid_t(pid), 0) != 0 && errno == ESRCH);
    if (gone) std::remove((dir + "/" + name).c_str());
  }
  closedir(d);
}

}  // namespace

// Reads at most one byte past the limit, so a huge file (or an endless device behind a
// link) costs no more than that; a file over the limit is no save of this game and
// loads as the empty state. Nothing here writes it: it stays until the next save.
String VoGame::LoadState() {
  VoFile file(OpenFile(String(kStateFilePath), String("rb")));
  if (!file) return String();
  std::string bytes;
  char block[kFileBlockSize];
  for (;;) {
    const size_t n = std::fread(block, 1, sizeof block, file.get());
    bytes.append(block, n);
    if (bytes.size() > static_cast<size_t>(kMaxStateFileBytes)) return String();
    if (n < sizeof block) break;
  }
  if (bytes.empty()) return String();
  VoFile text(fmemopen(bytes.data(), bytes.size(), "rb"));
  if (!text) return String();
  return String::Load(text.get());
}

int VoGame::SaveState(const String& state) {
  const String mapped = PathToFilePath(String(kStateFilePath));
  if (mapped.IsEmpty()) return kSaveCannotCreate;
  const std::string destination = SaveDestination(VoPathToBytes(mapped));
  const std::string temp = TempFileFor(destination, getpid());

  VoFile file(std::fopen(temp.c_str(), "wbe"));
  if (!file) return kSaveCannotCreate;
  // A new save keeps the permissions of the one it replaces.
  struct stat old;
  if (stat(destination.c_str(), &old) == 0) fchmod(fileno(file.get()), old.st_mode & 07777);

  const std::string bytes = state.ToUtf8();
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file.get()) == bytes.size();
  ok = std::fflush(file.get()) == 0 && ok;
  ok = fsync(fileno(file.get())) == 0 && ok;
  ok = std::fclose(file.release()) == 0 && ok;
  if (!ok) {
    std::remove(temp.c_str());
    return kSaveShortWrite;
  }
  if (std::rename(temp.c_str(), destination.c_str()) != 0) {
    std::remove(temp.c_str());
    return kSaveCannotCreate;
  }
  SyncDirectory(DirectoryOf(destination));
  RemoveStaleTempFiles(destination);
  return kSaveOk;
}
