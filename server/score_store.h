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
#include <vector>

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
  // One submission of a batch, and what became of it.
  struct BatchEntry {
    const Submission* submission = nullptr;
    std::int64_t nowMs = 0;
    bool ok = false;    // stored
    Snapshot after;     // the boards of its game with it; null when they could not be read
  };
  // Files several submissions, each as Submit would, and fills in each entry's outcome;
  // one failing submission does not fail the others. SQLite and PostgreSQL write them
  // in one transaction; this default submits each in turn.
  virtual void SubmitBatch(std::vector<BatchEntry>& batch) {
    for (BatchEntry& e : batch) e.ok = Submit(*e.submission, e.nowMs, &e.after);
  }
  // True when one SubmitBatch costs less than the same submissions made concurrently:
  // the HTTP side then gathers what arrives into batches on one store thread.
  virtual bool PrefersBatches() const { return false; }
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
  // The schema step the database is at (the number of steps applied); -1 when the
  // database failed.
  virtual int SchemaVersion() = 0;
  // True when the database answers a trivial query; never reads the boards. The HTTP
  // side bounds how long it waits for the answer.
  virtual bool Ping() { return SchemaVersion() >= 0; }
  // One row taken off a board by RemovePlayer.
  struct RemovedRow {
    int game = 0;
    int type = 0;
    std::int64_t score = 0;
    std::string name;
  };
  // Removes every row of the player `identity` from every board and fixes the player
  // counts, in one transaction; `removed` receives what was taken. False when the
  // database failed (nothing is removed then).
  virtual bool RemovePlayer(const std::string& identity, std::vector<RemovedRow>* removed) = 0;
};

}  // namespace scores
