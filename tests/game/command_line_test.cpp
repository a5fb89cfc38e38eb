// The game's command line: "--version" and "--help" answer (the first one given wins),
// everything else lets the game run; and the real program answers and exits 0 without
// any display, so no window can have been opened.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "game/command_line.h"

namespace {

TEST(CommandLine, OnlyVersionAndHelpAnswer) {
  struct Case {
    std::vector<const char*> args;
    bool answers;
    // Prefix the answer must start with; left empty, and not checked, where no answer is expected.
    const char* begins;
  };
  // Unknown words are skipped, so "x" does not hide the "--help" after it, and "--versions" shows
  // that a longer word is no match.
  const Case cases[] = {
      {{"skarnel"}, false, ""},
      {{"skarnel", "--fullscreen", "-v", "version"}, false, ""},
      {{"skarnel", "--version"}, true, "skarnel "},
      {{"skarnel", "x", "--help", "--version"}, true, "Usage: skarnel"},
      {{"skarnel", "-h"}, true, "Usage: skarnel"},
      {{"skarnel", "--versions"}, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.size() > 1 ? c.args[1] : "(none)");
    std::string text;
    // Neither 0 nor a usual exit code, so an answer that leaves the code unset fails below.
    int code = -5;
    EXPECT_EQ(vo_mygame_CommandLineAnswer(int(c.args.size()), c.args.data(), text, code), c.answers);
    if (!c.answers) continue;
    EXPECT_EQ(code, 0);
    EXPECT_EQ(text.rfind(c.begins, 0), 0u) << text;
  }
  std::string text;
  int code = -1;
  const char* version[] = {"skarnel", "--version"};
  ASSERT_TRUE(vo_mygame_CommandLineAnswer(2, version, text, code));
  EXPECT_EQ(text, std::string("skarnel ") + kGameVersion + "\n");
}

// Runs a shell command and returns its standard output. If the pipe cannot be opened, status keeps
// the caller's value; the -1 passed below then fails WIFEXITED.
std::string Output(const std::string& command, int& status) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return out;
  char buffer[512];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
  // Gives a wait status, not an exit code, hence the W macros in the caller.
  status = pclose(p);
  return out;
}

TEST(CommandLine, ProgramAnswersWithoutADisplay) {
  // Looks beside the test binary, so the working directory does not matter.
  const std::string program = std::filesystem::read_symlink("/proc/self/exe").parent_path().string() + "/skarnel";
  ASSERT_TRUE(std::filesystem::exists(program));
  for (const char* arg : {"--version", "--help"}) {
    SCOPED_TRACE(arg);
    int status = -1;
    // Standard error is merged in, so a GLFW complaint printed there is caught too.
    const std::string out = Output("env -u DISPLAY -u WAYLAND_DISPLAY '" + program + "' " + arg + " 2>&1", status);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(out.find("GLFW"), std::string::npos) << out;
    EXPECT_NE(out.find("skarnel"), std::string::npos) << out;
  }
}

}  // namespace
