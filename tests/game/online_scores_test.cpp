// The online score exchange of the real game on the windowless host, against a score
// server stand-in listening on 127.0.0.1: the payload and the exact request, the escape
// tokens, when a submission goes out (and when it does not), the reading of answers of
// every shape into the online tables, and a server that never answers.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "framework/identity.h"
#include "exchange/online_escape.h"
#include "framework/particles.h"  // kPlrScore, kPlrAwards
#include "framework/save.h"
#include "framework/scores.h"
#include "framework/scramble.h"
#include "tests/game/game_driver.h"
#include "tests/game/online_board.h"  // ChooseName, Board
#include "tests/net/net_test_support.h"  // LoopbackServer
#include "tests/support/scoped_variable.h"
#include "tests/support/file_bytes.h"

namespace {

using G = c_MyGame;
using nettest::LoopbackServer;
using onlinetest::Board;
using onlinetest::ChooseName;
using onlinetest::Entry;

std::string Utf8(const String& s) { return s.ToUtf8(); }

using testfiles::ReadFile;
using testfiles::WriteFile;

// What the score server does to a query before unscrambling it: the tokens back into
// characters.
std::string Unescape(std::string s) {
  for (const OnlineEscape& e : kOnlineEscapes) {
    for (size_t at; (at = s.find(e.token)) != std::string::npos;) s.replace(at, kOnlineEscapeTokenLength, 1, e.character);
  }
  return s;
}
std::string Descramble(const std::string& s) { return Utf8(vo_kelp_Unscramble(String(s.c_str()))); }

class OnlineScores : public ::testing::Test {
 protected:
  // The clock stands still unless a test moves it: updates run far faster than real
  // time, and a moving clock would reach the request's deadline within a few seconds.
  OnlineScores() { g.FixClock(5000); }

  // Updates until pred() holds, serving nothing; false after ten seconds of them.
  template <class Pred>
  bool UpdateUntil(Pred pred) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!pred()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      g.Update();
    }
    return true;
  }
  // The head of the next request that reaches the server stand-in.
  std::string NextRequest() {
    server.Close();  // the connection of an earlier request, if any
    const size_t from = server.received().size();
    const bool got = UpdateUntil([&] {
      if (!server.TryAccept()) return false;
      server.Drain();
      return server.received().find("\r\n\r\n", from) != std::string::npos;
    });
    return got ? server.received().substr(from) : "";
  }
  // The score query of a request head.
  static std::string Query(const std::string& head) {
    const std::string start = "GET /Scores.php?Game=0518&Score=";
    if (head.rfind(start, 0) != 0) return "";
    return head.substr(start.size(), head.find(' ', start.size()) - start.size());
  }
  // Answers the request in flight with `body` and waits until the game has taken it.
  void Answer(const std::string& body) {
    ASSERT_TRUE(server.Send("HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\n" + body));
    server.Close();
    ASSERT_TRUE(UpdateUntil([] { return vo_kelp_KELP_CanSend == 1; }));
  }
  // Forces a submission, as the name entry does on leaving.
  std::string ForcedRequest() {
    vo_kelp_KELP_ForceSend = 1;
    return NextRequest();
  }
  // True when no connection reaches the server within a few updates.
  bool NothingSent() {
    g.Update(30);
    return !server.TryAccept();
  }

  LoopbackServer server;  // before the driver: the game reads its address at every send
  testsupport::ScopedVariable serverVariable{kScoreServerVariable, "127.0.0.1:" + std::to_string(server.port())};
  GameDriver g;
};

TEST_F(OnlineScores, ThePayloadCarriesEveryBestScoreAndGoesOutScrambledAndEscaped) {
  ChooseName("Tester");
  vo_kelp_KELP_Score[20] = 1234;  // type 1: best 1234, its second value 7
  vo_kelp_KELP_Score[30] = 7;
  const std::string id = Utf8(vo_kelp_MyUserID());
  ASSERT_EQ(id.size(), 17u);
  std::string expected = id + "{Tester       {0518{0001{0000{1234{7{";
  for (int t = 2; t <= 17; ++t) expected += "0{0{";
  expected += "KELP{";
  EXPECT_EQ(Utf8(g.game->p_ScorePayload(G::kSubmitScores)), expected);

  const std::string head = ForcedRequest();
  ASSERT_FALSE(head.empty()) << "no request reached the server";
  const std::string query = Query(head);
  EXPECT_EQ(head, "GET /Scores.php?Game=0518&Score=" + query + " HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n");
  EXPECT_EQ(query, Utf8(vo_mygame_EscapeOnline(vo_kelp_Scramble(String(expected.c_str())))));
  EXPECT_EQ(Descramble(Unescape(query)), expected);
  for (const OnlineEscape& e : kOnlineEscapes) EXPECT_EQ(query.find(e.character), std::string::npos) << e.character;
  EXPECT_EQ(vo_kelp_KELP_CanSend, 0);
  EXPECT_EQ(vo_kelp_KELP_WebQueue, 1);
  EXPECT_EQ(vo_kelp_KELP_WebReceived, String("N/A"));

  const std::string board = Board({{1, 0, "Tester", "1234"}, {1, 1, "Second", "900"}});
  Answer(board);
  EXPECT_EQ(vo_kelp_KELP_WebQueue, 2);
  EXPECT_EQ(Utf8(vo_kelp_KELP_WebReceived), board);
  EXPECT_EQ(vo_kelp_KELP_OnlineBoard, 1);
  EXPECT_EQ(vo_kelp_KELP_OnScore[20], 1234);
  EXPECT_EQ(vo_kelp_KELP_OnName[21], String("Second"));

  // The difficulty page's first row is type 1: its online board shows the server's table.
  g.SkipLoading();
  g.Tap(VoKey::Enter);
  g.Update();
  g.Tap(VoKey::Up);
  g.Update(30);  // the page slides in
  EXPECT_TRUE(g.FrameShows("Online Tester 1234 Second 900")) << g.FrameText();
}

TEST(OnlineEscape, EachTableCharacterBecomesItsTokenAndEveryOtherStays) {
  struct Case {
    const char* text;
    const char* sent;
  } cases[] = {
      {"&", "*!A!*"}, {"\\", "*!B!*"}, {"'", "*!C!*"}, {"`", "*!D!*"}, {"\"", "*!E!*"},
      {"/", "*!F!*"}, {">", "*!G!*"},  {"#", "*!H!*"}, {"^", "*!I!*"}, {"{", "*!J!*"},
      {"}", "*!K!*"}, {"<", "*!L!*"},  {"|", "*!M!*"}, {"%", "*!P!*"}, {"?", "*!Q!*"},
      {"+", "*!R!*"}, {"$", "*!S!*"},  {",", "*!T!*"}, {" ", "*!U!*"},
      {"*!=;:()[].-_~@aZ09", "*!=;:()[].-_~@aZ09"},  // not in the table
      {"a&b c&&", "a*!A!*b*!U!*c*!A!**!A!*"},          // every occurrence
      {"*!A!*", "*!A!*"},                              // text that reads like a token stays
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Utf8(vo_mygame_EscapeOnline(String(c.text))), c.sent);
  }
}

TEST_F(OnlineScores, GetURLEscapesTheQueryOnlyWhenAsked) {
  const String base = vo_mygame_ScoreURL();
  EXPECT_EQ(Utf8(base), "http://127.0.0.1:" + std::to_string(server.port()) + "/Scores.php?Game=0518&Score=");
  g.game->p_GetURL(base, String("a&b c"), 1);
  EXPECT_EQ(Query(NextRequest()), "a*!A!*b*!U!*c");
  g.game->p_GetURL(base, String("a&b"), 0);
  EXPECT_EQ(Query(NextRequest()), "a&b");
}

TEST_F(OnlineScores, WhenASubmissionGoesOut) {
  struct Case {
    const char* name;
    const char* player;  // null: the name never chosen
    int allowName;
    int canSend;
    bool forced;         // through the update's forced send, else p_SendScores directly
    bool sent;
  } cases[] = {
      {"the default name, forced", nullptr, 1, 1, true, false},
      {"the default name", nullptr, 1, 1, false, false},
      {"a name, but names not supported", "Tester", 0, 1, true, false},
      {"a name while an answer is awaited", "Tester", 1, 0, false, false},
      {"a name while an answer is awaited, forced", "Tester", 1, 0, true, true},
      {"a name", "Tester", 1, 1, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server.Close();
    vo_kelp_KELP_Username[0] = 46;  // "Name": the default
    for (int i = 1; i < 16; ++i) vo_kelp_KELP_Username[i] = i < 4 ? "Name"[i] - 32 : 0;
    if (c.player) ChooseName(c.player);
    vo_kelp_KELP_AllowName = c.allowName;
    vo_kelp_KELP_CanSend = c.canSend;
    const c_HttpRequest* before = g.game->m_request;
    if (c.forced) {
      vo_kelp_KELP_ForceSend = 1;
      g.Update();
      EXPECT_EQ(vo_kelp_KELP_ForceSend, 0);
    } else {
      g.game->p_SendScores(G::kSubmitScores);
    }
    if (c.sent) {
      EXPECT_NE(g.game->m_request, before);
      EXPECT_EQ(vo_kelp_KELP_CanSend, 0);
      EXPECT_FALSE(NextRequest().empty());
      Answer("not a scoreboard");
    } else {
      EXPECT_EQ(g.game->m_request, before);
      EXPECT_EQ(vo_kelp_KELP_CanSend, c.forced ? 1 : c.canSend);
      EXPECT_TRUE(NothingSent());
    }
  }
}

// The start sends the saved scores once; the return to the menu after the 1st, 6th,
// 11th ... finished game and after a new best.
TEST_F(OnlineScores, TheStartAndTheReturnToTheMenuSubmit) {
  ChooseName("Starter");
  vo_kelp_KELP_Score[20] = 500;
  vo_kelp_Save();
  const std::string save = ReadFile(g.host.StatePath());
  GameDriver next(false);
  WriteFile(next.host.StatePath(), save);
  next.Start();
  EXPECT_EQ(vo_kelp_KELP_ForceSend, 0);
  ASSERT_NE(next.game->m_request, nullptr) << "nothing sent at start";
  EXPECT_TRUE(nettest::Pump(server.Receives("\r\n\r\n")));
  EXPECT_EQ(Descramble(Unescape(Query(server.received()))).find("{Starter      {"), 17u);

  struct Case {
    int finishedBefore;
    float score;  // the type-1 best is 500
    bool sent;
  } cases[] = {{0, 10, true}, {1, 10, false}, {1, 600, true}, {4, 10, false}, {5, 10, true}, {10, 500, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.finishedBefore) + " finished before, score " + std::to_string(c.score));
    vo_kelp_KELP_CanSend = 1;
    vo_kelp_KELP_Score[20] = 500;
    vo_kelp_KELP_Set[kSetFinishedGames] = c.finishedBefore;
    vo_kelp_KELP_GameType = 1;
    vo_kelp_plr[kPlrScore] = c.score;
    const c_HttpRequest* before = next.game->m_request;
    next.game->p_GotoMenu();
    EXPECT_EQ(vo_kelp_KELP_Set[kSetFinishedGames], c.finishedBefore + 1);
    EXPECT_EQ(next.game->m_request != before, c.sent);
  }
}

TEST_F(OnlineScores, AnswersAreReadAsFarAsTheyGo) {
  ChooseName("Tester");
  struct Case {
    const char* name;
    std::string body;
    int board;  // vo_kelp_KELP_OnlineBoard afterwards
    // Expected entries (type, rank, name, score); the tables start each case holding
    // "Old" with 77 everywhere, so an unread answer shows as those.
    std::vector<Entry> entries;
    int score17;  // type 17's last entry
  } cases[] = {
      {"a full board", Board({{1, 0, "Ann", "300"}, {17, 4, "Zed", "5"}}), 1, {{1, 0, "Ann", "300"}, {1, 1, "", "0"}}, 5},
      {"a short answer", "OnlineScores{u{Ann{50{u{u{Bob", 1, {{1, 0, "Ann", "50"}, {1, 1, "Bob", "0"}, {1, 2, "", "0"}}, 0},
      {"only the tag", "OnlineScores", 1, {{1, 0, "", "0"}}, 0},
      {"an empty score field", "OnlineScores{u{Cy{{u{u{Di{12", 1, {{1, 0, "Cy", "0"}, {1, 1, "Di", "12"}}, 0},
      {"a score with a sign and a tail", "OnlineScores{u{Ed{-12pts", 1, {{1, 0, "Ed", "-12"}}, 0},
      {"the tag followed by a letter", "OnlineScoresX{u{Ann{50", 0, {{1, 0, "Old", "77"}}, 77},
      {"not a scoreboard", "Bad request: Score", 1, {{1, 0, "Old", "77"}}, 77},
      {"an empty answer", "", 1, {{1, 0, "Old", "77"}}, 77},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int d = 20; d < 20 * 18; ++d) {
      vo_kelp_KELP_OnScore[d] = 77;
      vo_kelp_KELP_OnName[d] = String("Old");
    }
    vo_kelp_KELP_OnlineBoard = 1;
    ASSERT_FALSE(ForcedRequest().empty());
    Answer(c.body);
    EXPECT_EQ(vo_kelp_KELP_CanSend, 1);
    EXPECT_EQ(vo_kelp_KELP_OnlineBoard, c.board);
    for (const Entry& e : c.entries) {
      const int d = 20 * e.type + e.rank;
      EXPECT_EQ(Utf8(vo_kelp_KELP_OnName[d]), e.name) << "type " << e.type << " rank " << e.rank;
      EXPECT_EQ(vo_kelp_KELP_OnScore[d], std::stoi(e.score)) << "type " << e.type << " rank " << e.rank;
    }
    EXPECT_EQ(vo_kelp_KELP_OnScore[20 * 17 + 4], c.score17);
  }
}

// A server that accepts and never answers: 15 seconds on the host's clock after the
// request went out it is given up, and the next submission can go.
TEST_F(OnlineScores, ASilentServerIsGivenUpAfterFifteenSeconds) {
  ChooseName("Tester");
  g.FixClock(20000);
  ASSERT_FALSE(ForcedRequest().empty());
  EXPECT_EQ(vo_kelp_KELP_CanSend, 0);
  g.FixClock(20000 + 14999);
  g.Update(30);
  EXPECT_EQ(vo_kelp_KELP_CanSend, 0) << "given up too early";
  g.FixClock(20000 + 15000);
  g.Update();
  EXPECT_EQ(vo_kelp_KELP_CanSend, 1);
  EXPECT_EQ(vo_kelp_KELP_WebQueue, 2);
  EXPECT_EQ(vo_kelp_KELP_WebReceived, String());
  EXPECT_TRUE(UpdateUntil([&] { return server.Drain(); })) << "the connection was not closed";

  const c_HttpRequest* before = g.game->m_request;
  g.game->p_SendScores(G::kSubmitScores);
  EXPECT_NE(g.game->m_request, before);
  EXPECT_FALSE(NextRequest().empty());
}

}  // namespace
