// File-system names that are not plain UTF-8 text: the lossless mapping to 16-bit text
// and back as one table, and the real program copied into a directory named with a
// character outside the Basic Multilingual Plane, or with a byte that is not UTF-8,
// still finding its pictures, sounds and files.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "host/native_path.h"
#include "tests/files/scratch_dir.h"

extern char** environ;

namespace {

std::vector<Char> Units(const String& s) { return std::vector<Char>(s.Data(), s.Data() + s.Length()); }

TEST(NativePath, BytesBecomeTextAndComeBackUnchanged) {
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<Char> units;
  };
  const Case cases[] = {
      {"ascii", "/opt/game", {'/', 'o', 'p', 't', '/', 'g', 'a', 'm', 'e'}},
      {"two-byte", "caf\xC3\xA9", {'c', 'a', 'f', 0xE9}},
      {"emoji, outside the BMP", "/\xF0\x9F\x8E\xAE", {'/', 0xD83C, 0xDFAE}},
      {"a byte that is not UTF-8", "/a\xFF" "b", {'/', 'a', 0xDCFF, 'b'}},
      {"a cut sequence", "x\xE2\x82", {'x', 0xDCE2, 0xDC82}},
      {"an overlong slash", "\xC0\xAF", {0xDCC0, 0xDCAF}},
      {"an encoded surrogate", "\xED\xA0\x80", {0xDCED, 0xDCA0, 0xDC80}},
      {"Latin-1 text", "Gr\xFC\xDF", {'G', 'r', 0xDCFC, 0xDCDF}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const String text = VoPathFromBytes(c.bytes);
    EXPECT_EQ(Units(text), c.units);
    EXPECT_EQ(VoPathToBytes(text), c.bytes);
  }
  // Text that never came from a name: pairs join, other lone surrogates keep the
  // three-byte form they always had.
  const Char pair[] = {0xD83D, 0xDE00};
  EXPECT_EQ(VoPathToBytes(String(pair, 2)), "\xF0\x9F\x98\x80");
  const Char lone[] = {0xD800};
  EXPECT_EQ(VoPathToBytes(String(lone, 1)), "\xED\xA0\x80");
}

std::string ExecutableDir() {
  return std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
}

int RunProgram(const std::string& program) {
  std::vector<char*> argv{const_cast<char*>(program.c_str()), nullptr};
  pid_t pid = 0;
  if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(NativePath, ProgramInAnOddlyNamedDirectoryFindsItsData) {
  const std::string built = ExecutableDir();
  const std::string picture = built + "/data/518/gfx0.png";
  const std::string sound = built + "/data/518/sfx/001.wav";
  ASSERT_TRUE(std::filesystem::exists(picture)) << "the generated data is needed";
  ASSERT_TRUE(std::filesystem::exists(sound));
  ScratchDir scratch;
  for (const std::string name : {"game-\xF0\x9F\x8E\xAE", "game-\xFF-latin"}) {
    SCOPED_TRACE(name);
    const std::string dir = scratch.file(name);
    std::filesystem::create_directories(dir + "/data");
    std::filesystem::copy_file(built + "/files_path_probe", dir + "/files_path_probe");
    std::filesystem::copy_file(picture, dir + "/data/picture.png");
    std::filesystem::copy_file(sound, dir + "/data/sound.wav");
    ScratchDir::Write(dir + "/data/blob.bin", std::string("\x01\x02\x03", 3));
    EXPECT_EQ(RunProgram(dir + "/files_path_probe"), 0);
  }
}

}  // namespace
