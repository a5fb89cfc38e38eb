// Resource paths: the "lumo:" mapping as one table, the data-path rule as one table,
// the windowed host mapping beside the real executable (files really opened there), and
// the first mapping racing on several threads.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "host/file.h"
#include "host/glfw_game.h"
#include "host/resource_path.h"
#include "tests/files/scratch_dir.h"

namespace {

std::string U8(const String& s) { return s.ToUtf8(); }

std::string ExecutableDir() {
  return std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
}

TEST(ResourcePath, MapsSchemeLocationsAndLeavesOtherPathsAlone) {
  const String base("D:/Games/X");
  const String internal("D:/Games/X/internal");
  struct Case {
    const char* path;
    const char* expected;
  };
  const Case cases[] = {
      {"lumo://data/gfx/a.png", "D:/Games/X/data/gfx/a.png"},
      {"lumo://data/", "D:/Games/X/data/"},
      {"lumo://internal/save.dat", "D:/Games/X/internal/save.dat"},
      {"lumo://external/shot.png", "D:/Games/X/external/shot.png"},
      {"lumo://cache/x", ""},           // unknown location: cannot be opened
      {"lumo:data/x", ""},
      {"lumo:", ""},
      {"Lumo://data/x", "Lumo://data/x"},  // the prefixes are case-sensitive
      {"lumo//data/x", "lumo//data/x"},
      {"sprites.png", "sprites.png"},      // relative to the working directory
      {"./x/y.png", "./x/y.png"},
      {"/abs/y.png", "/abs/y.png"},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(U8(VoMapResourcePath(String(c.path), base, internal)), c.expected) << c.path;
  }
  // Units beyond ASCII in the rest of the path survive the mapping.
  EXPECT_EQ(U8(VoMapResourcePath(String(u"lumo://data/caf\u00e9.png"), base, internal)),
            "D:/Games/X/data/caf\xc3\xa9.png");
}

TEST(DataPath, BareNamesGoToTheDataDirectory) {
  struct Case {
    const char* path;
    const char* expected;
  };
  const Case cases[] = {
      {"sprites.png", "lumo://data/sprites.png"},
      {"gfx/a.png", "lumo://data/gfx/a.png"},
      {"./x.png", "./x.png"},
      {"/x.png", "/x.png"},
      {"D:/x.png", "D:/x.png"},                          // a drive letter
      {"lumo://data/x.png", "lumo://data/x.png"},        // a scheme
      {"http://host/x", "http://host/x"},
      {"a:b/c", "lumo://data/a:b/c"},                    // no ":/"
      {"a/b:/c", "lumo://data/a/b:/c"},                  // a "/" before the ":/"
      {"x:/", "x:/"},
      {"", "lumo://data/"},
  };
  for (const Case& c : cases) EXPECT_EQ(U8(vo_data_FixDataPath(String(c.path))), c.expected) << c.path;
}

// The windowed host with its base directory moved to a scratch directory, so the files
// a test opens through it never land beside the program, where the generated data lives.
class ScratchBaseHost : public VoGlfwGame {
 public:
  explicit ScratchBaseHost(const std::string& base) {
    m_baseDir = String::FromUtf8(base);
    m_internalDir = String::FromUtf8(base + "/internal");
  }
};

// The windowed host maps "lumo://data/" beside the running test program, and a load
// through the mapping really opens the file the mapping names.
TEST(ResourcePath, WindowedHostOpensFilesBesideTheExecutable) {
  VoGlfwGame host;
  EXPECT_EQ(U8(host.PathToFilePath(String("lumo://data/sub/blob.bin"))), ExecutableDir() + "/data/sub/blob.bin");
  EXPECT_EQ(U8(host.PathToFilePath(String("lumo://internal/s.dat"))), ExecutableDir() + "/internal/s.dat");
  EXPECT_EQ(host.OpenFile(String("lumo://cache/blob.bin"), String("rb")), nullptr);

  ScratchDir base;
  std::filesystem::create_directories(base.file("data/sub"));
  ScratchDir::Write(base.file("data/sub/blob.bin"), std::string("\x01\x02\x03", 3));
  ScratchBaseHost moved(base.path());
  EXPECT_EQ(U8(moved.PathToFilePath(String("lumo://data/sub/blob.bin"))), base.file("data/sub/blob.bin"));
  int length = -7;
  unsigned char* data = moved.LoadData(vo_data_FixDataPath(String("sub/blob.bin")), &length);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(length, 3);
  EXPECT_EQ(data[2], 3);
  std::free(data);
}

// A loader thread may be the first to map a path: every thread sees the same
// directories and none of them sees a half-filled one.
TEST(ResourcePath, FirstMappingFromManyThreadsAgrees) {
  VoGlfwGame host;
  const std::string expected = ExecutableDir() + "/internal/a.txt";
  constexpr int kThreads = 8;
  std::vector<std::string> results(kThreads);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&host, &results, i] {
      const String path("lumo://internal/a.txt");  // each thread's own text
      results[i] = host.PathToFilePath(path).ToUtf8();
    });
  }
  for (std::thread& t : threads) t.join();
  for (const std::string& r : results) EXPECT_EQ(r, expected);
}

}  // namespace
