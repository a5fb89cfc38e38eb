// The scoreboard answer the game parses: fields separated by "{", so nothing a player
// sent may bring a "{" into it.
#include "server/protocol.h"

namespace scores {

std::string SafeName(std::string_view name) {
  std::string out(name);
  for (char& c : out) {
    if (c < 32 || c > 126 || c == '{') c = '?';
  }
  return out;
}

std::string FormatAnswer(const Boards& boards) {
  std::string out(kAnswerTag);
  out.reserve(4096);
  auto field = [&out](std::string_view text) {
    out.push_back('{');
    out.append(text);
  };
  for (int t = 1; t <= kGameTypes; ++t) {
    const Board& board = boards[static_cast<std::size_t>(t - 1)];
    for (int k = 0; k < kBoardRanks; ++k) {
      const bool filled = k < static_cast<int>(board.top.size());
      const BoardEntry empty;
      const BoardEntry& e = filled ? board.top[static_cast<std::size_t>(k)] : empty;
      field(std::to_string(k + 1));
      field(SafeName(e.name));
      field(std::to_string(e.score));
      field(std::to_string(e.second));
    }
    field(std::to_string(board.players));
    field(std::to_string(t));
  }
  return out;
}

}  // namespace scores
