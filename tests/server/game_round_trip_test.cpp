// A round trip through the whole exchange with the game's own parts: the payload built
// from the framework's identity, name and score store as the game lays it out,
// scrambled by vo_kelp_Scramble, escaped with the shared token table, sent by the
// game's c_HttpRequest to the real server, and the answer and the database checked.
#include <gtest/gtest.h>

#include "framework/globals.h"
#include "framework/identity.h"  // vo_kelp_MyName, vo_kelp_MyUserID
#include "exchange/online_escape.h"
#include "framework/scramble.h"
#include "app/app.h"
#include "host/headless_game.h"
#include "net/async_event.h"
#include "net/http_request.h"
#include "server_fixture.h"

namespace {

class Completion : public Object, public c_IOnHttpRequestComplete {
 public:
  int count = 0;
  void p_OnHttpRequestComplete(c_HttpRequest*) override { ++count; }
};

String Right(const String& s, int n) { return s.Slice(s.Length() - n); }

// The submission text as the game builds it before scrambling.
String GamePayload() {
  String p = vo_kelp_MyUserID() + String("{") + vo_kelp_MyName() + String("{");
  p = p + Right(String("0000") + String(vo_kelp_KELP_GameNum), 4) + String("{");
  p = p + Right(String("0000") + String(vo_kelp_KELP_GameVersion), 4) + String("{");
  p = p + String("0000{");
  for (int t = 1; t <= 17; ++t) {
    p = p + String(vo_kelp_KELP_Score[20 * t]) + String("{") + String(vo_kelp_KELP_Score[20 * t + 10]) + String("{");
  }
  return p + String("KELP{");
}

String GameEscape(String text) {
  for (const OnlineEscape& e : kOnlineEscapes) {
    const char16_t c[2] = {static_cast<char16_t>(e.character), 0};
    text = text.Replace(String(c), String(e.token));
  }
  return text;
}

class GameRoundTripTest : public servertest::ServerTest {
 protected:
  void SetUp() override {
    vo_app_Init();
    vo_kelp_Init();
    vo_kelp_SetGameNumber(scores::kGameNumber);
    vo_kelp_SetKeyword(String(servertest::kKeyword.c_str()));
    ServerTest::SetUp();
  }

  // Sends the game's submission and pumps the event registry until it completes.
  c_HttpRequest* Send() {
    const String url = String(("http://127.0.0.1:" + std::to_string(port()) + "/Scores.php?Game=0518&Score=").c_str()) +
                       GameEscape(vo_kelp_Scramble(GamePayload()));
    c_HttpRequest* r = (new c_HttpRequest)->m_new2(String("GET"), url, done_);
    r->p_Send();
    const int before = done_->count;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (done_->count == before && std::chrono::steady_clock::now() < deadline) {
      vo_asyncevent_UpdateAsyncEvents();
      std::this_thread::yield();
    }
    EXPECT_GT(done_->count, before);
    return r;
  }

  VoHeadlessGame host_;  // constructed before SetUp: vo_app_Init takes it as the host
  Completion* done_ = new Completion;  // no collection runs in these tests
};

TEST_F(GameRoundTripTest, TheGamesSubmissionIsStoredAndAnswered) {
  vo_kelp_KELP_UserIDA = 20240309;
  vo_kelp_KELP_UserIDB = 140507123;
  const char* name = "Gl{tch&Run #1";  // every kind of character the escape handles
  for (int i = 0; i < 13; ++i) vo_kelp_KELP_Username[i] = name[i] - 32;
  vo_kelp_KELP_Score[20 * 1] = 4321;
  vo_kelp_KELP_Score[20 * 1 + 10] = 12;
  vo_kelp_KELP_Score[20 * 9] = 77;
  vo_kelp_KELP_Score[20 * 9 + 10] = 3;

  c_HttpRequest* r = Send();
  EXPECT_EQ(r->m_status, 200);
  const std::string text = r->p_ResponseText().ToUtf8();
  ASSERT_EQ(text.rfind("OnlineScores", 0), 0u) << text;
  const std::vector<std::string> f = servertest::Fields(text);
  EXPECT_EQ(servertest::Entry(f, 1, 0), std::make_pair(std::string("Gl?tch&Run #1"), std::string("4321")));
  EXPECT_EQ(servertest::Entry(f, 9, 0), std::make_pair(std::string("Gl?tch&Run #1"), std::string("77")));

  scores::Boards boards;
  ASSERT_TRUE(store_->ReadBoards(scores::kGameNumber, &boards));
  ASSERT_EQ(boards[0].top.size(), 1u);
  EXPECT_EQ(boards[0].top[0].name, "Gl{tch&Run #1");  // stored as sent, made safe on the way out
  EXPECT_EQ(boards[0].top[0].second, 12);
  EXPECT_EQ(boards[8].top[0].score, 77);
  EXPECT_EQ(boards[1].players, 0);

  // A second submission from the same game with a lower best leaves the best alone.
  vo_kelp_KELP_Score[20 * 1] = 5;
  EXPECT_EQ(Send()->m_status, 200);
  ASSERT_TRUE(store_->ReadBoards(scores::kGameNumber, &boards));
  EXPECT_EQ(boards[0].top[0].score, 4321);
}

}  // namespace
