// The persisted state "./.lumostate": exact bytes of a save, the round trip, the empty
// state, unreadable state files, and saves that fail (a write cut short by the file-size
// limit, as on a full disk) leaving the previous save byte for byte as it was.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "host/file.h"
#include "host/headless_game.h"
#include "tests/files/scratch_dir.h"

namespace {

class StateFile : public ::testing::Test {
 protected:
  ScratchDir dir{/*enter=*/true};  // "./.lumostate" is this test's own
  VoHeadlessGame host;

  static std::string SavedBytes() { return ScratchDir::Read(".lumostate"); }
  // Files in the directory besides the state file (a temporary left behind).
  int OtherFiles() const {
    int n = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) n += e.path().filename() != ".lumostate";
    return n;
  }
};

TEST_F(StateFile, SavesUtf8WithoutAnythingElseAndLoadsItBack) {
  const String state(u"KELP_v2.0|caf\u00e9|\u20ac");
  ASSERT_EQ(host.SaveState(state), kSaveOk);
  EXPECT_EQ(SavedBytes(), "KELP_v2.0|caf\xc3\xa9|\xe2\x82\xac");
  EXPECT_TRUE(host.LoadState() == state);
  EXPECT_EQ(OtherFiles(), 0);

  // A shorter save replaces the whole file.
  ASSERT_EQ(host.SaveState(String(u"\u00e9")), kSaveOk);
  EXPECT_EQ(SavedBytes(), "\xc3\xa9");
}

TEST_F(StateFile, EmptyStateIsAnEmptyFile) {
  ASSERT_EQ(host.SaveState(String("x")), kSaveOk);
  ASSERT_EQ(host.SaveState(String()), kSaveOk);
  EXPECT_TRUE(std::filesystem::exists(".lumostate"));
  EXPECT_EQ(std::filesystem::file_size(".lumostate"), 0u);
  EXPECT_TRUE(host.LoadState().IsEmpty());
}

TEST_F(StateFile, MissingOrUnreadableStateLoadsAsEmpty) {
  EXPECT_TRUE(host.LoadState().IsEmpty());
  std::filesystem::create_directory(".lumostate");  // opens, but nothing can be read
  EXPECT_TRUE(host.LoadState().IsEmpty());
}

// A state file over 16 MiB is refused unread, as if it were missing, and stays as it is
// until a save replaces it; one of exactly 16 MiB still loads.
TEST_F(StateFile, OversizedStateLoadsAsEmptyAndIsKeptUntilTheNextSave) {
  const std::string head = "KELP_v2.0|1|2|3|";
  struct Case {
    size_t size;
    bool loads;
  } cases[] = {{size_t(kMaxStateFileBytes), true}, {size_t(kMaxStateFileBytes) + 1, false}, {size_t(64) << 20, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    ScratchDir::Write(".lumostate", head + std::string(c.size - head.size(), '7'));
    const String loaded = host.LoadState();
    EXPECT_EQ(loaded.Length(), c.loads ? static_cast<int>(c.size) : 0);
    EXPECT_EQ(std::filesystem::file_size(".lumostate"), c.size);
  }
  ASSERT_EQ(host.SaveState(String("KELP_v2.0|")), kSaveOk);
  EXPECT_EQ(SavedBytes(), "KELP_v2.0|");
}

TEST_F(StateFile, SaveThroughALinkKeepsTheLink) {
  ScratchDir::Write("real.state", "old");
  std::filesystem::create_symlink("real.state", ".lumostate");
  ASSERT_EQ(host.SaveState(String("new")), kSaveOk);
  EXPECT_TRUE(std::filesystem::is_symlink(".lumostate"));
  EXPECT_EQ(ScratchDir::Read("real.state"), "new");
}

// The child's writes stop at `limit` bytes (EFBIG instead of the signal), as they would
// on a full disk; its exit code is the save's result.
int SaveInChildWithFileLimit(const String& state, rlim_t limit) {
  const pid_t pid = fork();
  if (pid == 0) {
    signal(SIGXFSZ, SIG_IGN);
    rlimit rl{limit, limit};
    setrlimit(RLIMIT_FSIZE, &rl);
    VoHeadlessGame child;
    _exit(-child.SaveState(state));
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? -WEXITSTATUS(status) : 99;
}

TEST_F(StateFile, FailingWriteLeavesThePreviousSaveUnchanged) {
  std::string previous = "KELP_v2.0|";
  for (int i = 0; i < 200; ++i) previous += "score" + std::to_string(i) + "|";
  ASSERT_EQ(host.SaveState(String(previous.c_str())), kSaveOk);

  std::string bigger(previous.size() * 4, 'Z');
  EXPECT_EQ(SaveInChildWithFileLimit(String(bigger.c_str()), 1024), kSaveShortWrite);
  EXPECT_EQ(SavedBytes(), previous);
  EXPECT_EQ(OtherFiles(), 0);  // the partial temporary file is gone
  EXPECT_EQ(host.LoadState().ToUtf8(), previous);
}

// A save killed before its rename leaves "<state>.<pid>.tmp"; the next successful save
// removes it. Temporaries of a process still running, and files that only look alike,
// stay.
TEST_F(StateFile, NextSaveRemovesTheTemporaryOfAnInterruptedOne) {
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) _exit(0);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);  // a process id that is gone now
  const std::string stale = ".lumostate." + std::to_string(child) + ".tmp";
  const std::string running = ".lumostate." + std::to_string(getppid()) + ".tmp";
  const std::vector<std::string> unrelated = {".lumostate.tmp", ".lumostate.12ab.tmp", "other." + std::to_string(child) + ".tmp"};
  ScratchDir::Write(stale, "half a sa");
  ScratchDir::Write(running, "in progress");
  for (const std::string& name : unrelated) ScratchDir::Write(name, "x");

  ASSERT_EQ(host.SaveState(String("whole")), kSaveOk);
  EXPECT_EQ(SavedBytes(), "whole");
  EXPECT_FALSE(std::filesystem::exists(stale));
  EXPECT_TRUE(std::filesystem::exists(running));
  for (const std::string& name : unrelated) EXPECT_TRUE(std::filesystem::exists(name)) << name;
}

TEST_F(StateFile, SaveWhereNoFileCanBeCreatedReportsIt) {
  // The working directory itself is gone: nothing can be created in it.
  const std::string gone = dir.file("gone");
  std::filesystem::create_directory(gone);
  std::filesystem::current_path(gone);
  std::filesystem::remove(gone);
  EXPECT_EQ(host.SaveState(String("x")), kSaveCannotCreate);
  std::filesystem::current_path(dir.path());
}

}  // namespace
