// libFuzzer target for the score server's reading of a submission, the way its route
// reads one: the request target split at "?", the Game and Score values of the raw
// query, the game field, then the escape tokens, the unscrambling and the strict
// validation. What validates must be a submission the game could have sent: the same
// fields come back when it is built, scrambled and escaped again; and the answer
// written with its name keeps the board's shape.
//
// Input: a request target ("/Scores.php?Game=0518&Score=...").
#include <string>
#include <string_view>

#include "exchange/score_keyword.h"  // kDefaultScoreKeyword
#include "server/protocol.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

bool Within(std::string_view part, std::string_view whole) {
  return part.data() >= whole.data() && part.data() + part.size() <= whole.data() + whole.size();
}

bool SameSubmission(const scores::Submission& a, const scores::Submission& b) {
  if (a.identity != b.identity || a.name != b.name || a.game != b.game || a.version != b.version) return false;
  for (int t = 0; t < scores::kGameTypes; ++t) {
    if (a.scores[t].score != b.scores[t].score || a.scores[t].second != b.scores[t].second) return false;
  }
  return true;
}

// Fields of an answer: "{"-separated.
size_t Fields(const std::string& text) {
  size_t n = 1;
  for (char c : text) n += c == '{';
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const ScrambleSteps steps = scores::StepsFor(kDefaultScoreKeyword, scores::kGameNumber);
  const std::string_view target(reinterpret_cast<const char*>(data), size);
  const size_t q = target.find('?');
  const std::string_view query = q == std::string_view::npos ? std::string_view() : target.substr(q + 1);

  std::string_view gameField, payload;
  const bool hasGame = scores::QueryValue(query, "Game", &gameField);
  const bool hasScore = scores::QueryValue(query, "Score", &payload);
  if (hasGame) FUZZ_CHECK(Within(gameField, query));
  if (hasScore) FUZZ_CHECK(Within(payload, query));
  const int game = hasGame ? scores::ParseGameField(gameField) : -1;
  FUZZ_CHECK(game >= -1 && game <= 9999);

  // Readings of the tokens: never longer than the text, and the plain reading is the
  // reading of every place found with none kept literal.
  const std::string plain = scores::Unescape(payload);
  FUZZ_CHECK(plain.size() <= payload.size());
  FUZZ_CHECK(scores::ReadTokens(payload, scores::FindTokenPlaces(payload), {}) == plain);

  scores::Submission s;
  std::string reason;
  if (!scores::DecodeSubmission(payload, scores::kGameNumber, steps, &s, &reason)) {
    FUZZ_CHECK(!reason.empty());
    return 0;
  }
  FUZZ_CHECK(s.identity.size() == size_t(scores::kIdentityLength));
  for (char c : s.identity) FUZZ_CHECK(c >= '0' && c <= '9');
  FUZZ_CHECK(s.name.size() == size_t(scores::kNameLength));
  FUZZ_CHECK(s.game == scores::kGameNumber);
  for (const scores::TypeScore& t : s.scores) {
    FUZZ_CHECK(t.score >= 0 && t.score <= scores::kMaxValue);
    FUZZ_CHECK(t.second >= 0 && t.second <= scores::kMaxValue);
  }

  // The game's way back: built, scrambled, escaped, then read again.
  const std::string built = scores::BuildPayload(s);
  FUZZ_CHECK(built.size() <= scores::kMaxPayloadLength);
  scores::Submission again;
  FUZZ_CHECK(scores::ParsePayload(built, scores::kGameNumber, &again, &reason));
  FUZZ_CHECK(SameSubmission(s, again));
  const std::string sent = scores::Escape(scores::Scramble(steps, built));
  FUZZ_CHECK(scores::DecodeSubmission(sent, scores::kGameNumber, steps, &again, &reason));
  FUZZ_CHECK(SameSubmission(s, again));

  // The answer with this player on top of every board: the shape stays whatever the
  // name holds, and only printable ASCII goes out.
  scores::Boards boards;
  for (int t = 0; t < scores::kGameTypes; ++t) {
    boards[t].players = 1;
    boards[t].top.push_back({s.name, s.scores[t].score, s.scores[t].second, s.identity});
  }
  const std::string answer = scores::FormatAnswer(boards);
  FUZZ_CHECK(Fields(answer) == size_t(1 + scores::kGameTypes * scores::kAnswerBlockFields));
  for (char c : answer) FUZZ_CHECK(c >= 32 && c <= 126);
  return 0;
}
