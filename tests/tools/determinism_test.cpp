// Two runs of the generator write the same bytes: the generator is run once more into
// a fresh directory and every file is compared with the data the build generated.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "tests/tools/data_files.h"

namespace datatest {
namespace {

namespace fs = std::filesystem;

// Keys are paths relative to the root, so trees in different places can be compared by name. Files
// whose own name starts with a dot are left out.
std::map<std::string, std::string> ReadTree(const fs::path& root) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    if (!e.is_regular_file() || e.path().filename().string()[0] == '.') continue;
    std::ifstream in(e.path(), std::ios::binary);
    files[fs::relative(e.path(), root).string()] = std::string(std::istreambuf_iterator<char>(in), {});
  }
  return files;
}

// Gives the program's exit status, or -1 when the fork or wait fails or a signal ended it.
int RunGenerator(const std::string& program, const std::string& arg) {
  const pid_t pid = fork();
  if (pid == 0) {
    execl(program.c_str(), program.c_str(), arg.c_str(), static_cast<char*>(nullptr));
    // Reached only when execl fails. _exit keeps the child from running the test program's exit
    // handlers and flushing its copied output buffers.
    _exit(127);
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(DataGenerator, SecondRunWritesIdenticalBytes) {
  // mkdtemp writes the final name over the X's, so it needs a string it can change.
  std::string tmpl = (fs::temp_directory_path() / "skarnel-data-XXXXXX").string();
  ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
  const fs::path dir(tmpl);
  ASSERT_EQ(RunGenerator("./skarnel-datagen", dir.string()), 0);
  const auto fresh = ReadTree(dir);
  const auto built = ReadTree(kData);
  // Both trees are in memory by now, so the directory can go before an ASSERT below returns early.
  fs::remove_all(dir);
  ASSERT_FALSE(fresh.empty());
  // The loop looks up only fresh names; the equal count is what catches an extra file in the
  // build's data.
  EXPECT_EQ(fresh.size(), built.size());
  for (const auto& [name, bytes] : fresh) {
    const auto it = built.find(name);
    ASSERT_NE(it, built.end()) << name << " missing from the build's data";
    // EXPECT_TRUE keeps whole file contents out of the failure message.
    EXPECT_TRUE(it->second == bytes) << name << " differs";
  }
}

TEST(DataGenerator, RefusesAMissingArgumentAndAnUnwritableDirectory) {
  EXPECT_NE(RunGenerator("./skarnel-datagen", "--preview"), 0);
  // Not even root can create a directory in /proc.
  EXPECT_NE(RunGenerator("./skarnel-datagen", "/proc/skarnel-cannot-write-here"), 0);
}

}  // namespace
}  // namespace datatest
