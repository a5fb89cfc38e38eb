// The storage of the score server as one interface; SQLite is the backend of this
// build. Every backend keeps, per game, player identity and game type, the best score
// with its second value, the player's latest name and the first and last submission
// times, and never lets a lower score replace a higher one, also when submissions of
// one player arrive at the same time.
#pragma once

#include <cstdint>
#include <string>

#include "server/protocol.h"

namespace scores {

class ScoreStore {
 public:
  virtual ~ScoreStore() = default;
  // Files every game type of the submission whose score is above 0 (0 is the game's
  // empty entry) and renames the player on all their boards. False when the database
  // failed; nothing of the submission is kept then.
  virtual bool Submit(const Submission& s, std::int64_t nowMs) = 0;
  // The boards of one game: best first, ties to the player who reached that score
  // first. False when the database failed.
  virtual bool ReadBoards(int game, Boards* out) = 0;
  // The error text of the last failure, for the log.
  virtual std::string LastError() = 0;
};

}  // namespace scores
