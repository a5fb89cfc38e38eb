// libFuzzer target for the game's reading of a score server answer: the real game
// object takes the input as the text of its finished request. Whatever the text, the
// exchange is over (sending allowed again); a text that is not a scoreboard leaves the
// online tables as they were; a scoreboard fills exactly the places of the 17 boards
// of 5 ranks, each with its own field of the answer, and nothing beside them.
//
// Input: the answer's body, as UTF-8.
#include <string>
#include <vector>

#include "framework/globals.h"
#include "framework/scores.h"  // kScoreRowsPerType, kScoreRanks, kScoreTypes
#include "game/my_game.h"
#include "net/http_request.h"
#include "runtime/gc.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

using G = c_MyGame;

constexpr int kOldScore = 77;

c_MyGame* Game() {
  static c_MyGame* game = [] {
    fuzz::Host();
    vo_mygame_InitModules();
    return (new c_MyGame())->m_new();
  }();
  return game;
}

// Every place of the tables marked, so a write anywhere shows.
void MarkTables() {
  Array<int>& scores = vo_kelp_KELP_OnScore;
  Array<String>& names = vo_kelp_KELP_OnName;
  const String old("Old");
  for (int d = 0; d < scores.Length(); ++d) scores[d] = kOldScore;
  for (int d = 0; d < names.Length(); ++d) names[d] = old;
}

bool IsBoardPlace(int d) {
  const int t = d / kScoreRowsPerType, k = d % kScoreRowsPerType;
  return t >= 1 && t <= kScoreTypes && k < kScoreRanks;
}

// The answer's "{"-separated fields, split here apart from the game's own splitting.
std::vector<String> Fields(const String& text) {
  std::vector<String> fields;
  int start = 0;
  for (int i = 0; i <= text.Length(); ++i) {
    if (i == text.Length() || text[i] == '{') {
      fields.push_back(text.Slice(start, i));
      start = i + 1;
    }
  }
  return fields;
}

}  // namespace

// The game is made before the first input, and a full collection follows. What its
// making covers and allocates depends on where the program lies (its paths): counted
// as the first input's coverage, and left in the collector's pacing, it would make a
// build in another folder explore other inputs.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Game();
  gc_collect_full();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  c_MyGame* game = Game();
  const String text = String::FromUtf8(std::string(reinterpret_cast<const char*>(data), size));
  MarkTables();
  vo_kelp_KELP_OnlineBoard = 1;
  vo_kelp_KELP_CanSend = 0;
  c_HttpRequest* request = (new c_HttpRequest)->m_new();
  request->m_responseText = text;
  game->m_request = request;
  game->p_OnHttpRequestComplete(request);

  FUZZ_CHECK(vo_kelp_KELP_CanSend == 1);
  FUZZ_CHECK(vo_kelp_KELP_WebQueue == 2);
  FUZZ_CHECK(vo_kelp_KELP_WebReceived == text);

  const std::vector<String> fields = Fields(text);
  const bool board = fields[0] == String("OnlineScores");
  const bool tagged = text.StartsWith(String("OnlineScores"));
  FUZZ_CHECK(vo_kelp_KELP_OnlineBoard == (board || !tagged ? 1 : 0));
  Array<int>& scores = vo_kelp_KELP_OnScore;
  Array<String>& names = vo_kelp_KELP_OnName;
  const String old("Old");
  for (int d = 0; d < scores.Length(); ++d) {
    if (!board || !IsBoardPlace(d)) {
      FUZZ_CHECK(scores[d] == kOldScore);
      FUZZ_CHECK(names[d] == old);
      continue;
    }
    // Type t's block begins at field 1 + 22 (t - 1); rank k's name and score are at
    // 4k + 1 and 4k + 2 in it.
    const int t = d / kScoreRowsPerType, k = d % kScoreRowsPerType;
    const size_t at = size_t(1 + G::kOnlineBlockFields * (t - 1) + G::kOnlineEntryFields * k);
    const String name = at + 1 < fields.size() ? fields[at + 1] : String();
    const String score = at + 2 < fields.size() ? fields[at + 2] : String();
    FUZZ_CHECK(names[d] == name);
    FUZZ_CHECK(scores[d] == (score.IsEmpty() ? 0 : score.ToInt()));
  }
  fuzz::Host().gc_collect();
  return 0;
}
