// Pacing of the main loop (see loop_game.h). Only virtual operations of the host are
// called here, never the window system, so a pass can be run with a hand-driven clock.
#include "host/loop_game.h"

void VoLoopGame::SetUpdateRate(int hz) {
    m_updateRate = hz;
    if (hz != 0) m_updatePeriod = 1.0 / hz;  // with 0 the old period stays, unused
    m_nextUpdate = 0;
    ++m_rateChanges;
}

int VoLoopGame::Millisecs() { return static_cast<int>(GetTime() * 1000.0); }

void VoLoopGame::UpdateEvents() {
    ProcessEvents(m_suspended);
    if (WindowFocused()) {
        m_focus = true;
        if (m_suspended) {
            ResumeGame();
            m_nextUpdate = 0;
        }
    } else if (m_focus && !m_suspended) {
        SuspendGame();
        m_nextUpdate = 0;
    }
}

void VoLoopGame::RunPass() {
    RenderGame();
    SwapBuffers();

    if (m_nextUpdate != 0) {
        const double delay = m_nextUpdate - GetTime();
        if (delay > 0) Sleep(delay);
    }

    UpdateEvents();
    if (m_suspended) return;

    if (m_updateRate == 0) {
        UpdateGame();
        return;
    }

    const double now = GetTime();
    if (m_nextUpdate == 0) m_nextUpdate = now;
    for (int i = 0; i < kMaxCatchUp; ++i) {
        const unsigned rateChanges = m_rateChanges;
        UpdateGame();
        if (m_rateChanges != rateChanges) return;  // new rate: the schedule restarts next pass
        m_nextUpdate += m_updatePeriod;
        if (m_nextUpdate > now) return;  // caught up
    }
    m_nextUpdate = 0;  // still behind: drop the backlog
}
