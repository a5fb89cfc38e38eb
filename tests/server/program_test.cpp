// The skarnel-scores program itself: --help and --version, a refused flag, and a run
// that logs one line per request (without the payload) and stops cleanly on SIGINT
// and on SIGTERM.
#include <signal.h>

#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "program.h"
#include "tests/support/log_text.h"
#include "server_fixture.h"

namespace {

using namespace servertest;
using testsupport::NumberAfter;

// Whether `text` has a line of an RFC 3339 UTC time ("2026-03-09T14:05:07.123Z "),
// `head`, a time in milliseconds ("0.42ms") and `tail`.
bool HasTimedLine(const std::string& text, const std::string& head, const std::string& tail) {
  constexpr std::size_t kStamp = 25;
  for (std::size_t at = text.find(head); at != std::string::npos; at = text.find(head, at + 1)) {
    if (at < kStamp || (at > kStamp && text[at - kStamp - 1] != '\n')) continue;
    const std::string stamp = text.substr(at - kStamp, kStamp);
    bool stampOk = stamp[4] == '-' && stamp[7] == '-' && stamp[10] == 'T' && stamp[13] == ':' && stamp[16] == ':' &&
                   stamp[19] == '.' && stamp[23] == 'Z' && stamp[24] == ' ';
    for (std::size_t i : {0u, 1u, 2u, 3u, 5u, 6u, 8u, 9u, 11u, 12u, 14u, 15u, 17u, 18u, 20u, 21u, 22u}) {
      stampOk = stampOk && std::isdigit(static_cast<unsigned char>(stamp[i]));
    }
    if (!stampOk) continue;
    std::size_t end = at + head.size();
    while (end < text.size() && (std::isdigit(static_cast<unsigned char>(text[end])) || text[end] == '.')) ++end;
    if (end > at + head.size() && text.compare(end, 2, "ms") == 0 && text.compare(end + 2, tail.size(), tail) == 0) {
      return true;
    }
  }
  return false;
}

TEST(ProgramTest, HelpVersionAndBadFlags) {
  {
    Program p({"--help"});
    EXPECT_EQ(p.Wait(), 0);
    EXPECT_NE(p.output.find("--listen ADDRESS:PORT"), std::string::npos);
  }
  {
    Program p({"--version"});
    EXPECT_EQ(p.Wait(), 0);
    EXPECT_EQ(p.output.rfind("skarnel-scores ", 0), 0u);
  }
  {
    Program p({"--listen", "nowhere"});
    EXPECT_NE(p.Wait(), 0);
    EXPECT_NE(p.output.find("--listen expects ADDRESS:PORT"), std::string::npos);
  }
}

TEST(ProgramTest, ServesLogsAndStopsCleanlyOnEitherSignal) {
  for (int sig : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(sig);
    ScratchDir dir;
    const std::string db = dir.path + "/scores.db";
    Program p({"--listen", "127.0.0.1:0", "--database", db});
    ASSERT_TRUE(p.WaitFor("listening on 127.0.0.1:")) << p.output;
    ASSERT_TRUE(p.WaitFor(", database"));
    const int port = NumberAfter(p.output, "listening on 127.0.0.1:");
    ASSERT_GT(port, 0) << p.output;

    scores::Submission s = Player("20240309140507123", "Ada");
    s.scores[0] = {42, 1};
    const std::string target = SubmitTarget(s);
    ASSERT_EQ(Get(port, target).status, 200);
    ASSERT_EQ(Get(port, "/Scores.php?Game=0518&Score=nonsense").status, 400);
    ASSERT_TRUE(p.WaitFor("GET /Scores.php 400"));
    EXPECT_TRUE(HasTimedLine(p.output, "skarnel-scores: GET /Scores.php 200 ", " 127.0.0.1\n")) << p.output;
    EXPECT_EQ(p.output.find(target.substr(30, 40)), std::string::npos);  // no payload in the log
    EXPECT_EQ(p.output.find("nonsense"), std::string::npos);

    p.Signal(sig);
    EXPECT_EQ(p.Wait(), 0);
    EXPECT_NE(p.output.find("stopped"), std::string::npos) << p.output;

    // Everything was committed and the database closed: a fresh open sees the score.
    std::string error;
    auto store = scores::SqliteStore::Open(db, &error);
    ASSERT_TRUE(store) << error;
    scores::Boards boards;
    ASSERT_TRUE(store->ReadBoards(scores::kGameNumber, &boards));
    ASSERT_EQ(boards[0].top.size(), 1u);
    EXPECT_EQ(boards[0].top[0].score, 42);
  }
}

}  // namespace
