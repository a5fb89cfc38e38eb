// Helpers of the tests that talk to a score server stand-in: the player's name as the
// name entry leaves it, and a scoreboard answer built from a few entries.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "framework/globals.h"
#include "framework/scores.h"  // kScoreTypes, kScoreRanks
#include "game/my_game.h"

namespace onlinetest {

// The player's name as the name entry leaves it: character codes minus 32, padded with
// spaces (code 0).
inline void ChooseName(const char* name) {
  Array<int>& codes = vo_kelp_KELP_Username;
  const int n = static_cast<int>(std::strlen(name));
  for (int i = 0; i < codes.Length(); ++i) codes[i] = i < n ? name[i] - 32 : 0;
}

// A scoreboard answer: "OnlineScores", then 17 blocks of 22 fields, every entry empty
// (no name, score 0) unless given; the fields the game does not read hold "u".
struct Entry {
  int type, rank;
  std::string name, score;
};
inline std::string Board(const std::vector<Entry>& entries) {
  std::vector<std::string> fields(1 + c_MyGame::kOnlineBlockFields * kScoreTypes, "u");
  fields[0] = std::string("OnlineScores");
  for (int t = 1; t <= kScoreTypes; ++t) {
    for (int k = 0; k < kScoreRanks; ++k) {
      const int at = 1 + c_MyGame::kOnlineBlockFields * (t - 1) + c_MyGame::kOnlineEntryFields * k;
      fields[at + 1].clear();
      fields[at + 2] = std::string(1, '0');
    }
  }
  for (const Entry& e : entries) {
    const int at = 1 + c_MyGame::kOnlineBlockFields * (e.type - 1) + c_MyGame::kOnlineEntryFields * e.rank;
    fields[at + 1] = e.name;
    fields[at + 2] = e.score;
  }
  std::string text;
  for (size_t i = 0; i < fields.size(); ++i) text += (i ? "{" : "") + fields[i];
  return text;
}

}  // namespace onlinetest
