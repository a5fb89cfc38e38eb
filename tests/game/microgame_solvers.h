// Players for the microgames: one small solver per microgame that looks at the scene the
// way a player does (where the game keeps the things it draws: the working record, the
// object records, the grid) and works the controls through the host, as keys pressed and
// held between updates. Nothing is written into the game's state: a stage is won, or
// lost, by the controls alone.
//
//   PlayMicrogame(g, id, difficulty);        // or any stage of a running game
//   const float state = solvers::PlayStage(g);  // kStageWon, kStageLost, or still playing
//
// The controls go to whichever host runs the game: the windowless one of GameDriver, or
// a windowed host (PlayStage with the host and the test's own update step).
#pragma once

#include <functional>

#include "tests/game/game_driver.h"

namespace solvers {

// The controls a solver works: the arrow keys and the action button (space). Each update
// the solver says which keys it wants down; the rest are released before the update.
class Pad {
 public:
  explicit Pad(VoGame& host) : host_(host) {}
  ~Pad() { ReleaseAll(); }
  Pad(const Pad&) = delete;
  Pad& operator=(const Pad&) = delete;

  // Down in the coming update (and on, as long as the solver keeps asking).
  void Hold(int key) { want_ |= Bit(key); }
  // A new press: down in the coming update unless the key is still down from the last
  // one, in which case it is released first so that the next press is seen as new.
  void Press(int key) {
    if (!(held_ & Bit(key))) want_ |= Bit(key);
  }
  bool WasHeld(int key) const { return (held_ & Bit(key)) != 0; }
  bool AnyHeld() const { return held_ != 0; }

  // Sends the changes to the host and starts the wishes of the next update afresh.
  void Send();
  void ReleaseAll() {
    want_ = 0;
    Send();
  }

 private:
  static unsigned Bit(int key);
  VoGame& host_;
  unsigned held_ = 0;
  unsigned want_ = 0;
};

// Looks at the scene before an update and sets the controls for it.
using Solver = void (*)(Pad& pad);

// The solver of microgame `id` (1 .. 14), or null.
Solver SolverFor(int id);

// Plays the stage that has just begun (its set-up done) with its microgame's solver until
// it is won or lost, at most `limit` updates; every key is up again afterwards. Returns
// the stage state.
float PlayStage(GameDriver& g, int limit = 3000);
// The same on any host, `update` running one update of it.
float PlayStage(VoGame& host, const std::function<void()>& update, int limit = 3000);

}  // namespace solvers
