// The main loop's pacing, apart from any window system: one pass renders, presents,
// sleeps until the next update is due, processes events, follows the focus, and runs
// up to four catch-up updates. The clock, sleeping, presenting and event processing are
// virtual operations, so the windowed host plugs in the window system and the
// windowless host a clock driven by hand.
#pragma once

#include "host/game.h"

class VoLoopGame : public VoGame {
 public:
    static constexpr int kMaxCatchUp = 4;  // updates per rendered frame at most

    // Stores hz; a non-zero rate sets the period to 1 / hz. Always restarts the schedule
    // (so a call from inside an update ends that pass's catch-up).
    void SetUpdateRate(int hz) override;
    // The host's clock in whole milliseconds, truncated toward zero.
    int Millisecs() override;

    virtual double GetTime() = 0;             // seconds on the host's clock
    virtual void Sleep(double seconds) = 0;   // blocks (or, on a hand clock, moves it on)

    // One pass of the main loop:
    //
    //   render -> present -> sleep until m_nextUpdate -> events + focus -> updates
    //
    //   suspended        : no update (and the next pass's event processing blocks)
    //   update rate 0    : exactly one update
    //   otherwise        : updates while behind schedule, at most 4; a pass still behind
    //                      after 4 drops the backlog (m_nextUpdate = 0), so the next pass
    //                      restarts the schedule at its own time and runs one update.
    void RunPass();
    // Event processing (blocking while suspended) and focus handling: losing the focus
    // suspends, regaining it resumes; both restart the update schedule.
    void UpdateEvents();

    double UpdatePeriod() const { return m_updatePeriod; }
    double NextUpdate() const { return m_nextUpdate; }

 protected:
    virtual void SwapBuffers() = 0;
    virtual void ProcessEvents(bool wait) = 0;
    virtual bool WindowFocused() = 0;

    // False right after a window is created: a window that has never had the focus does
    // not suspend the game when it is seen unfocused.
    bool m_focus = true;
    double m_updatePeriod = 0;  // seconds; 1 / update rate
    double m_nextUpdate = 0;    // clock time the next update is due; 0: not scheduled

 private:
    // Bumped by SetUpdateRate: a change during the catch-up ends it even when the clock
    // happens to read 0 (a hand-driven clock), where m_nextUpdate alone cannot tell.
    unsigned m_rateChanges = 0;
};
