// The world update (function keys, background, statistics), particles, score awards,
// pools, stars and the seeded random functions, driven update by update through the
// windowless host.
#include <gtest/gtest.h>

#include <set>

#include "framework/particles.h"
#include "framework/pools.h"
#include "framework/random.h"
#include "framework/stars.h"
#include "tests/framework/world_fixture.h"

namespace {

constexpr int kFontSlot = 99;

class WorldTest : public KelpWorldTest {
 protected:
    // A font slot as loading one leaves it (the picture itself is never drawn here).
    static void UseFont() {
        vo_kelp_KELP_Font = kFontSlot;
        vo_kelp_KELP_ImgD[kFontSlot] = kFontFrames;
    }
    // Image records of one slot in what the last update queued.
    static std::vector<const float*> ImageRecords(int slot) {
        // The pointers lead into the shared replay buffer, which the next update overwrites.
        // Values needed after another Step must be copied out first.
        std::vector<const float*> out;
        for (int n = 0; n < RecordCount(); ++n) {
            const float* r = Record(n);
            if (r[kRecCommand] == kCmdImage && r[kRecSlot] == slot) out.push_back(r);
        }
        return out;
    }
    static float* Particle(int n) { return &vo_kelp_part[kPartFloats * n]; }
    // Fills in type, position, life and colour only. Speed, spin, rotation and the extra value
    // keep what the record already held, so tests set those afterwards or reset the pool
    // beforehand.
    static void Spawn(int n, int type, float x, float y) {
        float* p = Particle(n);
        p[kPartType] = static_cast<float>(type);
        p[kPartX] = x;
        p[kPartY] = y;
        p[kPartLife] = 1;
        p[kPartColour] = 5;
    }
    // Updates until particle n is free; 0 if it outlives `limit` updates.
    int Lifetime(int n, int limit) {
        // Counting starts at 1, so a particle freed by the very first update has a lifetime of 1,
        // and 0 is left to mean that the limit was reached. A record is free when its type is 0.
        for (int u = 1; u <= limit; ++u) {
            Step();
            if (Particle(n)[kPartType] == 0) return u;
        }
        return 0;
    }
};

// ---- function keys -----------------------------------------------------------------

TEST_F(WorldTest, FunctionKeysToggleTheirModeAndSetting) {
    struct Row {
        int key;
        int* mode;
        int setting;
    };
    // The mode is held as a pointer so that one loop can check both globals along with their
    // stored settings.
    const Row rows[] = {
        {kKeyFrameRate, &vo_kelp_KELP_DebugMode, kSetFrameRate},
        {kKeyScreenshot, &vo_kelp_KELP_ScreenshotMode, kSetScreenshot},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.key);
        // Three separate presses: on, off, on again. The mode and its setting must change together
        // on each one.
        for (int expected : {1, 0, 1}) {
            host->KeyDown(row.key);
            Step();
            EXPECT_EQ(*row.mode, expected);
            EXPECT_EQ(vo_kelp_KELP_Set[row.setting], expected);
            Step(2);  // held: the hit counted once
            EXPECT_EQ(*row.mode, expected);
            // Without the release, the next KeyDown would not count as a new press.
            host->KeyUp(row.key);
        }
    }
}

TEST_F(WorldTest, FrameRateKeyShowsTheFrameRateLine) {
    UseFont();
    Step();
    EXPECT_TRUE(ImageRecords(kFontSlot).empty());
    host->KeyDown(kKeyFrameRate);
    Step();
    const auto glyphs = ImageRecords(kFontSlot);
    ASSERT_FALSE(glyphs.empty());
    // A glyph's frame is its character code minus 32, so 'U', code 85, is frame 53.
    EXPECT_FLOAT_EQ(glyphs[0][kRecFrame], 'U' - 32);  // "Update ..."
    EXPECT_FLOAT_EQ(glyphs[0][4], 0.5f);               // drawn at half size
    // The key goes up and down again with no update in between, and this still counts as a new hit
    // that turns the line off.
    host->KeyUp(kKeyFrameRate);
    host->KeyDown(kKeyFrameRate);
    Step();
    EXPECT_TRUE(ImageRecords(kFontSlot).empty());
}

// WindowFlags reads 1 in fullscreen and 6 back in a window. The restored window is 640 by 480, not
// the 800 by 600 the host was constructed with.
TEST_F(WorldTest, FullscreenKeyFlipsTheWindow) {
    host->KeyDown(kKeyFullscreen);
    Step();
    EXPECT_EQ(vo_kelp_KELP_Fullscreen, 1);
    EXPECT_EQ(host->WindowFlags(), 1);
    host->KeyDown(kKeyFullscreen);  // the window change released the key
    Step();
    EXPECT_EQ(vo_kelp_KELP_Fullscreen, 0);
    EXPECT_EQ(host->WindowFlags(), 6);
    EXPECT_EQ(host->GetDeviceWidth(), 640);
    EXPECT_EQ(host->GetDeviceHeight(), 480);
}

TEST_F(WorldTest, QuitKeyEndsTheProcessWithCodeZero) {
    // The threadsafe style runs the child as a fresh process instead of continuing from a fork.
    // That matters because the audio device has mixer threads, which a fork would not carry over.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            host->KeyDown(kKeyQuit);
            Step();
            std::exit(3);  // not reached when the key works
        },
        testing::ExitedWithCode(0), "");
}

// ---- background, play state, statistics --------------------------------------------

TEST_F(WorldTest, BackgroundEasesASixteenthOfTheWayPerUpdate) {
    // This sets only the target; updates move the drawn colour. The first step gives 160 / 16 = 10
    // red and 32 / 16 = 2 blue.
    vo_kelp_SetCLSCol(160, 0, 32, 1);
    Step();
    EXPECT_FLOAT_EQ(vo_kelp_KELP_DrawStyle[kStyleBgRed], 10);
    EXPECT_FLOAT_EQ(vo_kelp_KELP_DrawStyle[kStyleBgGreen], 0);
    EXPECT_FLOAT_EQ(vo_kelp_KELP_DrawStyle[kStyleBgBlue], 2);
    Step();
    // The step is a sixteenth of what remains, not of the whole: (160 - 10) / 16 = 9.375, so red
    // reaches 19.375.
    EXPECT_FLOAT_EQ(vo_kelp_KELP_DrawStyle[kStyleBgRed], 10 + 150.0f / 16);
    Step(200);
    // The remainder shrinks by the factor 15/16 each time and only approaches zero, so the end
    // value is compared with a tolerance.
    EXPECT_NEAR(vo_kelp_KELP_DrawStyle[kStyleBgRed], 160, 0.01f);
}

// The pause survives an update while the mode is playing and is dropped by the first update in
// another mode. The menu position entry follows the same test: 0 in play, 1 outside.
TEST_F(WorldTest, PauseIsClearedOutsidePlay) {
    vo_kelp_KELP_GameMode = kModePlaying;
    vo_kelp_KELP_Paused = 1;
    Step();
    EXPECT_EQ(vo_kelp_KELP_Paused, 1);
    EXPECT_EQ(vo_kelp_KELP_MenuPos[kMenuPosOutsidePlay], 0);
    vo_kelp_KELP_GameMode = 0;
    Step();
    EXPECT_EQ(vo_kelp_KELP_Paused, 0);
    EXPECT_EQ(vo_kelp_KELP_MenuPos[kMenuPosOutsidePlay], 1);
}

TEST_F(WorldTest, UpdatesPerSecondAreCountedByTheHostClock) {
    vo_app_SetUpdateRate(60);
    Step(121);  // two whole seconds of the host clock, plus the first sample
    EXPECT_EQ(vo_kelp_KELP_Data[kDataTotalUpdates], 121);
    EXPECT_NEAR(vo_kelp_KELP_Data[kDataUpdatesPerSecond], 60, 1);
    host->SetTime(0.5);  // the clock jumps back: a new sample starts at once
    Step();
    // The sample's start is stored in milliseconds, so 0.5 seconds reads 500. A start left at the
    // older, later time would lie ahead of the clock.
    EXPECT_EQ(vo_kelp_KELP_Data[kDataUpdateSampleMs], 500);
}

// ---- particles ---------------------------------------------------------------------

TEST_F(WorldTest, ParticleLifetimesFollowTheirType) {
    struct Row {
        int type;
        float y;  // start height: falling types start high, rising ones low
        int updates;
    };
    // With a starting life of 1, a lifetime of 50 updates means a loss of 0.02 per update, 100
    // means 0.01 and 67 about 0.015.
    const Row rows[] = {
        {kPartSpark, 100, 50},   {kPartSlowPuff, 560, 100}, {kPartPuff, 500, 50}, {kPartBounce, 100, 50},
        {kPartShard, 300, 67},   {kPartBurst, 300, 67},     {kPartScore, 500, 50}, {7, 300, 50},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.type);
        vo_kelp_ResetParticles();
        Spawn(3, row.type, 400, row.y);
        // Written after Spawn, which does not touch this field. It is set for every row, although
        // only the bouncing type uses it as a floor; for a score it is the number shown.
        Particle(3)[kPartExtra] = 560;  // the bounce floor
        const int life = Lifetime(3, 200);
        // One update of slack either way, since repeated float subtraction may reach zero slightly
        // early or late.
        EXPECT_GE(life, row.updates - 1);
        EXPECT_LE(life, row.updates + 1);
        EXPECT_EQ(Particle(3)[kPartLife], 0);
    }
}

TEST_F(WorldTest, PuffGrowsAsItFadesAndIsDrawnFromItsSheet) {
    vo_kelp_KELP_ImgD[72] = 16;  // as loading the 16-frame smoke sheet leaves it
    // Record 17 lies beyond the 16 frames, so the expected frame of 17 % 16 = 1 shows that the
    // record number is wrapped to the sheet.
    Spawn(17, kPartPuff, 400, 500);
    Step();
    auto drawn = ImageRecords(72);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_FLOAT_EQ(drawn[0][4], 1);  // size 5 - 4 * life at life 1
    EXPECT_FLOAT_EQ(drawn[0][kRecFrame], 17 % 16);
    float last = 0;
    while (Particle(17)[kPartType] != 0) {
        Step();
        drawn = ImageRecords(72);
        // The update that frees the particle may draw nothing, so the last size seen is kept. At a
        // life of 0.02 the size is 5 - 0.08 = 4.92, inside the bounds checked below.
        if (!drawn.empty()) last = drawn[0][4];
    }
    EXPECT_GT(last, 4.8f);
    EXPECT_LT(last, 5.0f);
}

// Drawing uses the life before this update's ageing but the rotation after its spin. Alpha is
// therefore still 0.5 while the stored life has dropped to 0.48, and the angle has already wrapped
// from 370 to 10.
TEST_F(WorldTest, SparkIsDrawnWithItsColourAlphaAndSpin) {
    Spawn(0, kPartSpark, 200, 100);
    Particle(0)[kPartColour] = 1;  // red
    Particle(0)[kPartSpin] = 350;
    Particle(0)[kPartRot] = 20;
    Particle(0)[kPartLife] = 0.5f;
    Step();
    const auto drawn = ImageRecords(70);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_FLOAT_EQ(drawn[0][0], 0.5f);  // alpha = life before ageing
    EXPECT_FLOAT_EQ(drawn[0][1], 255);
    EXPECT_FLOAT_EQ(drawn[0][2], 0.1f * 255);
    EXPECT_FLOAT_EQ(drawn[0][4], 0.3f);
    EXPECT_FLOAT_EQ(drawn[0][6], 10);  // (20 + 350) mod 360
    EXPECT_FLOAT_EQ(Particle(0)[kPartLife], 0.48f);
}

// The limits apply to the position after scrolling. World x 300 scrolled by 600 is -300 and is
// freed, while 1000 scrolled by 300 is 700 and stays. A margin is allowed around the screen: x
// -100 is kept, -200 is not.
TEST_F(WorldTest, ParticlesFarOffScreenAreFreedAtOnce) {
    struct Row {
        float x, y, scrx, scry;
        bool kept;
    };
    const Row rows[] = {
        {-200, 300, 0, 0, false}, {-100, 300, 0, 0, true},  {400, -129, 0, 0, false},
        {300, 300, 600, 0, false}, {1000, 300, 300, 0, true}, {400, 800, 0, 0, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.x << "," << row.y << " scrolled " << row.scrx);
        // Clears what the previous row left in the record; Spawn alone would not reset its
        // movement.
        vo_kelp_ResetParticles();
        vo_kelp_scrx = row.scrx;
        vo_kelp_scry = row.scry;
        Spawn(5, 7, row.x, row.y);  // a straight-flying type, at rest
        Step();
        EXPECT_EQ(Particle(5)[kPartType] != 0, row.kept);
    }
}

TEST_F(WorldTest, GimmeShowsARisingYellowScoreAndCreditsThePlayer) {
    UseFont();
    vo_kelp_Gimme(25, 100, 200, 2);
    // Player 2's score is at 150 and the number of awards at 152. Player 7's are at 650 and 652,
    // so players lie 100 apart.
    EXPECT_FLOAT_EQ(vo_kelp_plr[150], 25);
    EXPECT_FLOAT_EQ(vo_kelp_plr[152], 1);
    // The ring position moves on before it is used, so the first award goes into record 1, not
    // record 0.
    EXPECT_EQ(vo_kelp_KELP_Partto, 1);
    EXPECT_FLOAT_EQ(Particle(1)[kPartType], kPartScore);

    Step();
    const auto glyphs = ImageRecords(kFontSlot);
    ASSERT_EQ(glyphs.size(), 2u);
    EXPECT_FLOAT_EQ(glyphs[0][kRecFrame], '2' - 32);
    EXPECT_FLOAT_EQ(glyphs[1][kRecFrame], '5' - 32);
    for (const float* g : glyphs) {
        EXPECT_FLOAT_EQ(g[1], 255);
        EXPECT_FLOAT_EQ(g[2], 255);
        // Yellow is full red and green with blue at a tenth, 25.5.
        EXPECT_FLOAT_EQ(g[3], 0.1f * 255);
        EXPECT_FLOAT_EQ(g[4], 0.3f);
    }
    // Copied out now, because the Step(10) below rewrites the buffer that the glyph pointers lead
    // into.
    const float x0 = glyphs[0][kRecX];
    // Centring measures the implicit leading space and leaves out the last digit, so the drawn
    // pair sits slightly off x; the tolerance of 8 covers this.
    EXPECT_NEAR((glyphs[0][kRecX] + glyphs[1][kRecX]) / 2, 100, 8);  // centred on x
    const float y0 = glyphs[0][kRecY];
    Step(10);
    const auto later = ImageRecords(kFontSlot);
    ASSERT_EQ(later.size(), 2u);
    EXPECT_LT(later[0][kRecY], y0 - 1);  // rising
    EXPECT_FLOAT_EQ(later[0][kRecX], x0);
}

TEST_F(WorldTest, GimmeCreditsOnlyPlayersOneToSevenAndCanSkipTheNumber) {
    // kReadOnly in place of x suppresses the particle but not the credit.
    vo_kelp_Gimme(10, kReadOnly, 0, 7);
    EXPECT_EQ(vo_kelp_KELP_Partto, 0);  // no particle
    EXPECT_FLOAT_EQ(vo_kelp_plr[650], 10);
    EXPECT_FLOAT_EQ(vo_kelp_plr[652], 1);
    vo_kelp_Gimme(10, 0, 0, 0);
    vo_kelp_Gimme(10, 0, 0, 8);
    vo_kelp_Gimme(10, 0, 0, -1);
    // Summing the whole array also catches a credit written to a wrong place. Players 0, 8 and -1
    // add nothing, so the total stays at 10 points plus 1 award.
    float total = 0;
    for (int i = 0; i < vo_kelp_plr.Length(); ++i) total += vo_kelp_plr[i];
    EXPECT_FLOAT_EQ(total, 11);
}

// Awards 1 to 249 fill the records of the same numbers, and the next one wraps to record 0. No
// update runs in between, so no record is freed along the way. Player 0 receives no credit.
TEST_F(WorldTest, GimmeUsesARingOf250Records) {
    for (int i = 1; i <= 249; ++i) vo_kelp_Gimme(static_cast<float>(i), 400, 300, 0);
    EXPECT_EQ(vo_kelp_KELP_Partto, 249);
    vo_kelp_Gimme(777, 400, 300, 0);
    EXPECT_EQ(vo_kelp_KELP_Partto, 0);
    EXPECT_FLOAT_EQ(Particle(0)[kPartExtra], 777);
    EXPECT_FLOAT_EQ(Particle(250)[kPartType], 0);  // the last processed record is never spawned into
}

TEST_F(WorldTest, AnUpdateWithLiveParticlesAllocatesNothing) {
    UseFont();
    // Types 1 to 5 in turn, so the measured updates run the code of several particle types as well
    // as the score text.
    for (int n = 0; n < 200; ++n) Spawn(n, 1 + n % 5, 400, 300);
    vo_kelp_Gimme(40, 400, 300, 1);
    host->KeyDown(39);
    Step(2);  // score texts are made once, on their first update
    // The baseline is taken after the two warm-up updates, so one-time allocations such as the
    // score text are already included in it.
    const int before = gc_stats().new_bytes;
    for (int u = 0; u < 10; ++u) {
        // The loop calls the update functions directly, so the host's own frame work is not
        // measured. Emptying the queue on each pass keeps it from growing over the ten rounds.
        vo_kelp_Sprtup = 0;
        vo_kelp_UpdateWorld();
        vo_kelp_DoParticles();
    }
    EXPECT_EQ(gc_stats().new_bytes, before);
}

// ---- pools -------------------------------------------------------------------------

TEST_F(WorldTest, FreeObjFindsTheFirstFreeRecord) {
    for (int i = 0; i < 5; ++i) vo_kelp_obj[20 * i] = 1;  // records 0..4 at stride 20 are taken
    EXPECT_EQ(vo_kelp_FreeObj(10, 20), 50);
    // The first argument is the last record to look at, inclusive. With 4, records 0 to 4 are all
    // taken and the answer is -1. With -1 there is nothing to look at, and with 0 just the taken
    // record 0.
    EXPECT_EQ(vo_kelp_FreeObj(4, 20), -1);
    EXPECT_EQ(vo_kelp_FreeObj(-1, 20), -1);
    EXPECT_EQ(vo_kelp_FreeObj(0, 10), -1);
    // Stride 10 with last record 1: record 0 is taken, and record 1 at index 10 is free.
    EXPECT_EQ(vo_kelp_FreeObj(1, 10), 10);
    EXPECT_EQ(vo_kelp_FreeObj(100000, 100000), -1);  // never reads past the pool
}

// Marks are placed on both sides of each clearing limit: grid entries up to 4999999 and object
// entries up to 5099 are zeroed, and the next ones survive. The middle argument governs the player
// data, which the first call keeps and the second clears.
TEST_F(WorldTest, FlushGameResetsWhatItIsAsked) {
    vo_kelp_grid[4999999] = 1;
    vo_kelp_grid[5000000] = 1;
    vo_kelp_plr[1023] = 1;
    vo_kelp_obj[5099] = 1;
    vo_kelp_obj[5100] = 1;
    // Record 250 is the last one processed and is not reached by the award ring, so it shows that
    // the reset covers the whole particle range.
    Spawn(250, kPartSpark, 10, 10);
    vo_kelp_KELP_EndofGame = 40;
    vo_kelp_KELP_EndReason = 2;
    vo_kelp_FlushGame(1, 0, 1);
    EXPECT_EQ(vo_kelp_grid[4999999], 0);
    EXPECT_EQ(vo_kelp_grid[5000000], 1);
    EXPECT_EQ(vo_kelp_plr[1023], 1);
    EXPECT_EQ(vo_kelp_obj[5099], 0);
    EXPECT_EQ(vo_kelp_obj[5100], 1);
    EXPECT_EQ(Particle(250)[kPartType], 0);
    EXPECT_EQ(vo_kelp_KELP_EndofGame, 0);
    EXPECT_EQ(vo_kelp_KELP_EndReason, 0);
    vo_kelp_FlushGame(0, 1, 0);
    EXPECT_EQ(vo_kelp_plr[1023], 0);
}

// ---- stars and random numbers -----------------------------------------------------

TEST_F(WorldTest, StarsAreScatteredOverTheScreenAndItsMargin) {
    // The clock is set first because ResetStars takes its seed from it: 12.345 seconds become
    // 12345 milliseconds.
    host->SetTime(12.345);
    vo_kelp_ResetStars();
    EXPECT_EQ(vo_kelp_KELP_Seed, 12345);  // seeded from the host clock
    std::set<int> frames;
    for (int n = 0; n < kStarRecords; ++n) {
        const float* s = &vo_kelp_astar[kStarFloats * n];
        frames.insert(static_cast<int>(s[kStarFrame]));
        EXPECT_GE(s[kStarX], -128);
        EXPECT_LT(s[kStarX], vo_kelp_jscrw + 128);
        EXPECT_GE(s[kStarY], -128);
        EXPECT_LT(s[kStarY], vo_kelp_jscrh + 128);
        EXPECT_GE(s[kStarSpeed], 0.25f);
        EXPECT_LT(s[kStarSpeed], 0.9f);
        EXPECT_GE(s[kStarAngle], 0);
        EXPECT_LT(s[kStarAngle], 360);
        EXPECT_GE(s[kStarSpin], -2);
        EXPECT_LT(s[kStarSpin], 2);
    }
    // The set is ordered, so its ends are the smallest and largest frames drawn. The check expects
    // the stars between them to hit both 0 and 15.
    EXPECT_EQ(*frames.begin(), 0);
    EXPECT_EQ(*frames.rbegin(), 15);
    EXPECT_EQ(vo_kelp_astar[kStarFloats * kStarRecords], 0);  // record 251 is left alone
}

TEST_F(WorldTest, SeedRndRepeatsItsSequence) {
    // Each call takes eight draws and leaves the generator further along, so a sequence repeats
    // only after seeding again. The wide range makes a chance match between two seeds very
    // unlikely.
    auto draws = [] {
        std::vector<int> v;
        for (int i = 0; i < 8; ++i) v.push_back(vo_kelp_Rand(0, 1000000));
        return v;
    };
    vo_kelp_SeedRnd(5);
    EXPECT_EQ(vo_kelp_KELP_Seed, 5);
    const auto first = draws();
    vo_kelp_SeedRnd(5);
    EXPECT_EQ(draws(), first);
    vo_kelp_SeedRnd(6);
    EXPECT_NE(draws(), first);

    // Seeding from the clock must equal seeding with that time in milliseconds, so the drawn
    // sequence is compared as well as the stored seed.
    host->SetTime(3.5);
    vo_kelp_SeedRnd(kClockSeed);
    EXPECT_EQ(vo_kelp_KELP_Seed, 3500);
    const auto clocked = draws();
    vo_kelp_SeedRnd(3500);
    EXPECT_EQ(draws(), clocked);
}

// The fixed seed makes the counts the same on every run. Each of the three values is expected 3000
// / 3 = 1000 times, and with a standard deviation of about 26 the tolerance of 120 is wide.
TEST_F(WorldTest, RandCoversBothBoundsUniformly) {
    vo_kelp_SeedRnd(99);
    int counts[3] = {};
    for (int i = 0; i < 3000; ++i) {
        const int v = vo_kelp_Rand(1, 3);
        ASSERT_GE(v, 1);
        ASSERT_LE(v, 3);
        ++counts[v - 1];
    }
    for (int c : counts) EXPECT_NEAR(c, 1000, 120);
    for (int i = 0; i < 1000; ++i) {
        // This upper bound lies above 2 to the 24th, where a float no longer holds every integer,
        // so rounding could matter at the top; the result must still not pass the bound.
        const int v = vo_kelp_Rand(0, 37171648);
        ASSERT_GE(v, 0);
        ASSERT_LE(v, 37171648);
        // Equal bounds leave one possible result, and negative bounds are accepted.
        EXPECT_EQ(vo_kelp_Rand(-4, -4), -4);
    }
}

}  // namespace
