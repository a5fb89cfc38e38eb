// Event delivery and loop pacing on the windowless host: guards, the collection step
// after each delivered event, catch-up at a fixed rate, focus suspend and resume, and
// key release on window re-creation. The clock is driven by hand; nothing sleeps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/headless_game.h"
#include "runtime/gc.h"
#include "tests/host/recording_delegate.h"

using Events = std::vector<std::string>;

namespace {

struct HeadlessFixture : ::testing::Test {
    VoHeadlessGame host;
    RecordingDelegate* delegate = new RecordingDelegate();

    void SetUp() override {
        host.SetTime(1.0);
        host.SetDelegate(delegate);
    }
    // A render that takes `seconds` of the host's clock.
    void SlowRender(double seconds) {
        delegate->onRender = [this, seconds] { host.Advance(seconds); };
    }
};

TEST_F(HeadlessFixture, EventsBeforeStartAreDroppedWithoutCollection) {
    host.UpdateGame();
    host.RenderGame();
    host.KeyDown('A');
    host.MouseMove(1, 2);
    host.TouchEvent(c_VoGameEvent::TouchDown, 0, 1, 2);
    host.MotionEvent(c_VoGameEvent::MotionAccel, 0, 1, 2, 3);
    host.SuspendGame();
    host.ResumeGame();
    host.DiscardGraphics();
    EXPECT_TRUE(delegate->events.empty());
    EXPECT_EQ(host.Collections(), 0);
    EXPECT_FALSE(host.Suspended());

    host.Start();
    host.Start();  // started once only
    host.KeyDown('A');
    EXPECT_EQ(delegate->events, (Events{"start", "key 1 65"}));
    EXPECT_EQ(host.Collections(), 2);
    EXPECT_TRUE(host.Started());
}

TEST_F(HeadlessFixture, GuardsWhileSuspended) {
    host.Start();
    host.ResumeGame();  // not suspended: dropped
    host.SuspendGame();
    host.SuspendGame();  // already suspended: dropped
    host.UpdateGame();   // dropped while suspended
    host.RenderGame();   // renders go on
    host.KeyDown(VoKey::Space);
    host.ResumeGame();
    host.UpdateGame();
    EXPECT_EQ(delegate->events,
              (Events{"start", "suspend", "render", "key 1 32", "resume", "update"}));
    EXPECT_EQ(host.Collections(), 6);
}

TEST_F(HeadlessFixture, UpdateRateZeroRunsOneUpdatePerRenderWithoutSleeping) {
    host.Start();
    SlowRender(0.25);
    for (int i = 0; i < 5; ++i) host.Pass();
    EXPECT_EQ(delegate->UpdatesPerRender(), (std::vector<int>{1, 1, 1, 1, 1}));
    EXPECT_EQ(host.SleptTime(), 0.0);
    EXPECT_EQ(host.Swaps(), 5);
}

TEST_F(HeadlessFixture, FastRenderSleepsUntilEachUpdateIsDue) {
    host.Start();
    host.SetUpdateRate(60);
    for (int i = 0; i < 10; ++i) host.Pass();
    EXPECT_EQ(delegate->UpdatesPerRender(), std::vector<int>(10, 1));
    // The first pass starts the schedule; each later one sleeps a whole period.
    EXPECT_NEAR(host.SleptTime(), 9.0 / 60.0, 1e-9);
    EXPECT_NEAR(host.Time(), 1.0 + 9.0 / 60.0, 1e-9);
}

TEST_F(HeadlessFixture, SlowRenderAlternatesFourAndOneUpdates) {
    host.Start();
    host.SetUpdateRate(60);
    SlowRender(0.1);
    for (int i = 0; i < 6; ++i) host.Pass();
    // The first pass starts the schedule; from then on each pass is 100 ms (6 periods)
    // late: 4 updates and the backlog dropped, then a fresh schedule with 1 update.
    EXPECT_EQ(delegate->UpdatesPerRender(), (std::vector<int>{1, 4, 1, 4, 1, 4}));
    EXPECT_EQ(host.SleptTime(), 0.0);
}

TEST_F(HeadlessFixture, SlightlySlowRenderCatchesUpWithinFourUpdates) {
    host.Start();
    host.SetUpdateRate(60);
    host.Pass();  // schedule starts
    SlowRender(2.4 / 60.0);
    for (int i = 0; i < 4; ++i) host.Pass();
    // 2.4 periods per pass: the schedule keeps its phase, so the fractions add up to a
    // third update every few passes and nothing is dropped.
    EXPECT_EQ(delegate->UpdatesPerRender(), (std::vector<int>{1, 2, 2, 3, 2}));
}

TEST_F(HeadlessFixture, SetUpdateRateInsideAnUpdateEndsTheCatchUp) {
    host.Start();
    host.SetUpdateRate(60);
    SlowRender(0.1);
    host.Pass();  // 1: the schedule starts
    host.Pass();  // 4: behind, backlog dropped
    host.Pass();  // 1: fresh schedule
    int updates = 0;
    delegate->onUpdate = [&] {
        if (++updates == 2) host.SetUpdateRate(30);
    };
    host.Pass();  // behind again, but the second update changes the rate
    host.Pass();  // the change restarted the schedule: 1 update at the new rate
    EXPECT_EQ(delegate->UpdatesPerRender(), (std::vector<int>{1, 4, 1, 2, 1}));
    EXPECT_EQ(host.UpdateRate(), 30);
    EXPECT_NEAR(host.UpdatePeriod(), 1.0 / 30.0, 1e-12);
}

TEST_F(HeadlessFixture, ScheduleStartingAtClockZeroStillSleeps) {
    // 0 also means "not scheduled"; a clock that reads exactly 0 when the schedule
    // starts must not make the next pass skip its sleep.
    host.SetTime(0);
    host.Start();
    host.SetUpdateRate(60);
    host.Pass();
    host.Pass();
    EXPECT_EQ(delegate->UpdatesPerRender(), (std::vector<int>{1, 1}));
    EXPECT_NEAR(host.SleptTime(), 1.0 / 60.0, 1e-12);
}

TEST_F(HeadlessFixture, FocusLossSuspendsAndFocusResumes) {
    host.Start();
    host.SetUpdateRate(60);
    host.Pass();
    host.SetFocused(false);
    host.Pass();  // suspends: renders, no update
    host.Pass();  // still suspended: renders only, does not sleep
    const double slept = host.SleptTime();
    host.SetFocused(true);
    host.Pass();  // resumes and updates at once
    EXPECT_EQ(delegate->events, (Events{"start", "render", "update", "render", "suspend", "render",
                                        "render", "resume", "update"}));
    EXPECT_EQ(host.SleptTime(), slept);
}

TEST_F(HeadlessFixture, NewWindowNeverFocusedDoesNotSuspend) {
    host.Start();
    host.SetDeviceWindow(800, 600, 6);
    host.SetFocused(false);
    host.Pass();
    EXPECT_FALSE(host.Suspended());
    host.SetFocused(true);
    host.Pass();
    host.SetFocused(false);
    host.Pass();
    EXPECT_TRUE(host.Suspended());
}

TEST_F(HeadlessFixture, StepRunsOneUpdateAndMovesTheClockOnePeriod) {
    host.Start();
    host.SetUpdateRate(4);
    std::vector<int> seen;
    delegate->onUpdate = [&] { seen.push_back(host.Millisecs()); };
    host.Step(3);
    EXPECT_EQ(seen, (std::vector<int>{1000, 1250, 1500}));
    EXPECT_EQ(delegate->Count("update"), 3);
    EXPECT_EQ(delegate->Count("render"), 0);
}

TEST_F(HeadlessFixture, WindowRecreationReleasesHeldKeysFirst) {
    host.Start();
    host.PressKey(VoKey::Right);
    host.KeyDown('A');
    host.KeyUp('A');
    host.KeyDown(VoKey::Shift);
    delegate->events.clear();
    host.SetDeviceWindow(1024, 768, 7);
    EXPECT_EQ(delegate->events, (Events{"key 2 16", "key 2 39"}));
    EXPECT_EQ(host.GetDeviceWidth(), 1024);
    EXPECT_EQ(host.WindowFlags(), 7);
    EXPECT_FALSE(host.IsKeyDown(VoKey::Right));
}

TEST_F(HeadlessFixture, PressKeyAddsControlCharacterAndCloseSendsCloseKey) {
    host.Start();
    host.PressKey(VoKey::Backspace);
    host.PressKey('B');
    host.Type(String("hi"));
    host.CloseWindow();
    EXPECT_EQ(delegate->With("key"), (Events{"key 1 8", "key 3 8", "key 1 66", "key 3 104", "key 3 105",
                                             "key 1 432", "key 2 432"}));
}

// The delegate is held only by the host, outside every collected object and global:
// it and what it references must survive sweeps because the host marks it at each
// collection point.
class OwningDelegate : public RecordingDelegate {
 public:
    static inline int destroyed = 0;
    struct Child : Object {
        ~Child() override { ++destroyed; }
    };
    gc_ref<Child> child;
    void mark() override {
        RecordingDelegate::mark();
        gc_mark_q(child);
    }
    ~OwningDelegate() override { ++destroyed; }
};

TEST(HeadlessCollection, DelegateSurvivesSweepsThroughTheHost) {
    VoHeadlessGame host;
    OwningDelegate::destroyed = 0;
    auto* owned = new OwningDelegate();
    owned->child = new OwningDelegate::Child();
    auto* dropped = new OwningDelegate();  // referenced by nothing the collector sees
    dropped->child = new OwningDelegate::Child();
    host.SetDelegate(owned);
    host.Start();

    const int64_t sweeps = gc_stats().sweeps;
    owned->onUpdate = [] { Array<int> garbage(3 * 1024 * 1024); (void)garbage; };  // 12 MiB
    for (int i = 0; i < 4 && gc_stats().sweeps < sweeps + 2; ++i) host.Step();
    ASSERT_GE(gc_stats().sweeps, sweeps + 2);
    gc_destroy_garbage();

    EXPECT_EQ(OwningDelegate::destroyed, 2) << "only the unreferenced delegate and its child go";
}

}  // namespace
