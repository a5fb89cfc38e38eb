// The storage of the score server as one interface, with two backends: SQLite (one
// file, one machine) and PostgreSQL (several server instances on one database). The
// HTTP side sees only this interface. Every backend keeps, per game, player identity and game type, the best score
// with its second value, the player's latest name and the first and last submission
// times, and never lets a lower score replace a higher one, also when submissions of
// one player arrive at the same time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "server/protocol.h"

namespace scores {

class ScoreStore {
 public:
  virtual ~ScoreStore() = default;
  using Snapshot = std::shared_ptr<const Boards>;

  // Files every game type of the submission whose score is above 0 (0 is the game's
  // empty entry) and renames the player on all their boards; `after`, when not null,
  // receives the boards of the submission's game as they stand with it. False when
  // the database failed; nothing of the submission is kept then.
  virtual bool Submit(const Submission& s, std::int64_t nowMs, Snapshot* after) = 0;
  // The boards of one game: best first, ties to the player who reached that score
  // first. Null when the database failed.
  virtual Snapshot CurrentBoards(int game) = 0;

  bool ReadBoards(int game, scores::Boards* out) {
    const Snapshot boards = CurrentBoards(game);
    if (boards) *out = *boards;
    return boards != nullptr;
  }
  // The error text of the last failure, for the log; never holds a password.
  virtual std::string LastError() = 0;
  // A trivial query, for the health check: true when the database answers. It never
  // reads the boards.
  virtual bool Ping() { return SchemaVersion() >= 0; }
  // The schema step the database is at (the number of steps applied); -1 when the
  // database failed.
  virtual int SchemaVersion() = 0;
};

}  // namespace scores
