// Unified controls: the keyboard and pad tables, stick smoothing and dead zone, the
// keyboard-into-pad mix, the pointer and its drag stick, driven through the windowless
// host with scripted keys, mouse and pads.
#include <gtest/gtest.h>

#include "framework/controls.h"
#include "tests/framework/world_fixture.h"

namespace {

constexpr float kEps = 1e-5f;

class ControlsTest : public KelpWorldTest {
 protected:
    float Keyboard(int control) { return vo_kelp_PlayKey(control, kPlayerKeyboard); }
    float Pad0(int control) { return vo_kelp_PlayKey(control, 0); }
    WorldHost::Pad& Pad(int port) {
        if (host->padCount <= port) host->padCount = port + 1;
        return host->pads[port];
    }
};

// ---- keyboard ----------------------------------------------------------------------

struct HeldDirection {
    int key;
    int element;  // 21 or 22
    float sign;
    int digital;  // the digital control that reads 1 while held
};

TEST_F(ControlsTest, HeldDirectionRampsUpThenEasesBackAfterRelease) {
    const HeldDirection rows[] = {
        {39, kCtlStickX, +1, kCtlRight},   // right arrow
        {68, kCtlStickX, +1, kCtlRight},   // D
        {37, kCtlStickX, -1, kCtlLeft},    // left arrow
        {100, kCtlStickX, -1, kCtlLeft},   // keypad 4
        {38, kCtlStickY, -1, kCtlUp},      // up arrow
        {40, kCtlStickY, +1, kCtlDown},    // down arrow
        {101, kCtlStickY, +1, kCtlDown},   // keypad 5
    };
    const float held[] = {0.4f, 0.8f, 1, 1, 1};
    const float released[] = {0.75f, 0.5f, 0.25f, 0, 0};
    for (const HeldDirection& row : rows) {
        SCOPED_TRACE(row.key);
        host->KeyDown(row.key);
        for (float v : held) {
            Step();
            EXPECT_NEAR(Keyboard(row.element), row.sign * v, kEps);
            EXPECT_EQ(Keyboard(row.digital), 1);
        }
        host->KeyUp(row.key);
        for (float v : released) {
            Step();
            EXPECT_NEAR(Keyboard(row.element), row.sign * v, kEps);
            EXPECT_EQ(Keyboard(row.digital), 0);
        }
    }
}

TEST_F(ControlsTest, OppositeDirectionsHeldTogetherHoldTheStickWhereItIs) {
    host->KeyDown(39);
    Step(2);
    host->KeyDown(37);
    Step(3);
    EXPECT_NEAR(Keyboard(kCtlStickX), 0.8f, kEps);
    EXPECT_EQ(Keyboard(kCtlLeft), 1);
    EXPECT_EQ(Keyboard(kCtlRight), 1);
}

TEST_F(ControlsTest, EveryKeyFeedsItsControlAndNoOther) {
    struct Row {
        int key;
        int control;
    };
    const Row rows[] = {
        {38, kCtlUp},  {87, kCtlUp},    {104, kCtlUp},   {40, kCtlDown}, {83, kCtlDown},  {98, kCtlDown},
        {101, kCtlDown}, {37, kCtlLeft}, {65, kCtlLeft},  {100, kCtlLeft}, {39, kCtlRight}, {68, kCtlRight},
        {102, kCtlRight}, {90, 10},      {74, 10},        {32, 10},       {13, 10},        {88, 11},
        {75, 11},      {17, 11},        {67, 12},        {76, 12},       {16, 12},        {86, 13},
        {73, 13},      {66, 14},        {85, 14},        {78, 15},       {79, 15},        {27, kCtlMenu},
        {192, kCtlMenu}, {46, kCtlMenu}, {8, kCtlMenu},
    };
    const int digital[] = {kCtlUp, kCtlLeft, kCtlRight, kCtlDown, 10, 11, 12, 13, 14, 15, kCtlMenu};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.key);
        host->KeyDown(row.key);
        Step();
        for (int c : digital) EXPECT_EQ(Keyboard(c), c == row.control ? 1 : 0) << "control " << c;
        host->KeyUp(row.key);
        Step(4);  // let the stick settle back to 0
    }
    host->KeyDown(81);  // Q feeds nothing
    Step();
    for (int c : digital) EXPECT_EQ(vo_kelp_PlayKey(c, kPlayerAll), 0);
}

// ---- pads --------------------------------------------------------------------------

TEST_F(ControlsTest, KeyboardAndPadZeroMergeIntoTheMainBlock) {
    host->KeyDown(90);  // Z: button 1
    Pad(0).buttons[0] = true;
    Step();
    EXPECT_EQ(vo_kelp_PlayKey(10, kPlayerMain), 2);
    EXPECT_EQ(vo_kelp_PlayKey(10, kPlayerKeyboard), 1);

    vo_kelp_MixControls(0);
    Step();
    EXPECT_EQ(vo_kelp_PlayKey(10, kPlayerMain), 1);  // the keyboard alone
    EXPECT_EQ(vo_kelp_PlayKey(10, 0), 1);            // pad 0 alone
}

TEST_F(ControlsTest, PadButtonsFeedTheirControls) {
    vo_kelp_MixControls(0);
    const int controlOfButton[15] = {10, 11, 12, 13, 14, 15, kCtlMenu, kCtlMenu, kCtlLeft, kCtlUp, kCtlRight, kCtlDown,
                                     -1, -1, kCtlMenu};
    for (int port = 0; port < 4; ++port) {
        for (int b = 0; b < 15; ++b) {
            SCOPED_TRACE(testing::Message() << "port " << port << " button " << b);
            Pad(port).buttons[b] = true;
            Step();
            const int c = controlOfButton[b];
            if (c >= 0) {
                EXPECT_EQ(vo_kelp_PlayKey(c, port), 1);
            }
            EXPECT_EQ(vo_kelp_PlayKey(c >= 0 ? c : 10, kPlayerKeyboard), 0);
            float others = 0;
            for (int e : {kCtlUp, kCtlLeft, kCtlRight, kCtlDown, 10, 11, 12, 13, 14, 15, kCtlMenu}) {
                if (e != c) others += vo_kelp_PlayKey(e, kPlayerAll);
            }
            EXPECT_EQ(others, 0);
            Pad(port).buttons[b] = false;
            Step(4);
        }
    }
}

TEST_F(ControlsTest, MenuAliasSumsEveryBlock) {
    vo_kelp_MixControls(0);
    host->KeyDown(27);          // escape
    Pad(2).buttons[7] = true;   // pad 2's second menu button
    Step();
    EXPECT_EQ(vo_kelp_PlayKey(kCtlMenuAlias, kPlayerAll), 2);
    EXPECT_EQ(vo_kelp_PlayKey(kCtlMenuAlias, 2), 1);
    EXPECT_EQ(vo_kelp_PlayKey(kCtlMenu, -4), 0);  // no such player
    EXPECT_EQ(vo_kelp_PlayKey(kCtlMenu, 4), 0);
}

struct StickCase {
    float x, y;        // raw first stick
    float x2, y2;      // raw second stick
    int invertLeft;    // setting 11
    int invertRight;   // setting 12
    float ax, ay;      // elements 21, 22
    float rx, ry;      // elements 31, 32
    int up, down, left, right;
};

TEST_F(ControlsTest, PadSticksDeadZoneOverrideAndInversion) {
    vo_kelp_MixControls(0);
    const StickCase cases[] = {
        // inside the dead zone on both axes: ignored
        {0.2f, 0.25f, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        // one axis out: both values taken, the small one included
        {0.2f, 0.35f, 0, 0, 0, 0, 0.2f, 0.35f, 0, 0, 0, 1, 0, 0},
        {-0.9f, 0.1f, 0, 0, 0, 0, -0.9f, 0.1f, 0, 0, 0, 0, 1, 0},
        // setting 11: a stick pushed up (negative raw y) reads as down
        {0, -0.5f, 0, 0, 1, 0, 0, 0.5f, 0, 0, 0, 1, 0, 0},
        {0, -0.5f, 0, 0, 0, 0, 0, -0.5f, 0, 0, 1, 0, 0, 0},
        // the second stick: only beyond 0.3, and setting 12 inverts its y
        {0, 0, 0.25f, 0.2f, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {0, 0, 0.1f, -0.6f, 0, 1, 0, 0, 0.1f, 0.6f, 0, 0, 0, 0},
        {0, 0, 0.1f, -0.6f, 0, 0, 0, 0, 0.1f, -0.6f, 0, 0, 0, 0},
    };
    for (const StickCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " / " << c.x2 << "," << c.y2);
        vo_kelp_KELP_Control[kCtlBlockSize + kCtlStickX] = 0;  // a settled stick
        vo_kelp_KELP_Control[kCtlBlockSize + kCtlStickY] = 0;
        vo_kelp_KELP_Set[kSetInvertLeftY] = c.invertLeft;
        vo_kelp_KELP_Set[kSetInvertRightY] = c.invertRight;
        WorldHost::Pad& pad = Pad(0);
        pad.x[0] = c.x;
        pad.y[0] = c.y;
        pad.x[1] = c.x2;
        pad.y[1] = c.y2;
        Step();
        EXPECT_NEAR(Pad0(kCtlStickX), c.ax, kEps);
        EXPECT_NEAR(Pad0(kCtlStickY), c.ay, kEps);
        EXPECT_NEAR(Pad0(kCtlStick2X), c.rx, kEps);
        EXPECT_NEAR(Pad0(kCtlStick2Y), c.ry, kEps);
        EXPECT_EQ(Pad0(kCtlUp), c.up);
        EXPECT_EQ(Pad0(kCtlDown), c.down);
        EXPECT_EQ(Pad0(kCtlLeft), c.left);
        EXPECT_EQ(Pad0(kCtlRight), c.right);
        EXPECT_NEAR(vo_kelp_ControlX(0, 0), c.ax, kEps);
        EXPECT_NEAR(vo_kelp_ControlX(0, 1), c.rx, kEps);
    }
}

TEST_F(ControlsTest, ReleasedStickEasesBackLikeAKey) {
    vo_kelp_MixControls(0);
    Pad(1).x[0] = 1;
    Step();
    EXPECT_NEAR(vo_kelp_PlayKey(kCtlStickX, 1), 1, kEps);
    Pad(1).x[0] = 0.1f;  // back inside the dead zone
    const float expected[] = {0.75f, 0.5f, 0.25f, 0};
    for (float v : expected) {
        Step();
        EXPECT_NEAR(vo_kelp_PlayKey(kCtlStickX, 1), v, kEps);
    }
}

TEST_F(ControlsTest, DisabledPadReadsNothing) {
    vo_kelp_MixControls(0);
    Pad(0).buttons[0] = true;
    Pad(0).x[0] = 1;
    vo_kelp_Joy_Disable[0] = 1;
    Step();
    for (int e = 0; e <= kCtlDisabledLast; ++e) EXPECT_EQ(Pad0(e), 0) << e;
    vo_kelp_Joy_Disable[0] = 0;
    Step();
    EXPECT_EQ(Pad0(10), 1);
    EXPECT_EQ(Pad0(kCtlRight), 1);
}

TEST_F(ControlsTest, MixedStickIsClampedAfterTheSum) {
    host->KeyDown(39);  // keyboard right
    Pad(0).x[0] = 1;    // and pad 0 fully right
    Step(3);
    EXPECT_NEAR(vo_kelp_PlayKey(kCtlStickX, kPlayerMain), 1, kEps);
    EXPECT_EQ(vo_kelp_PlayKey(kCtlRight, kPlayerMain), 2);
}

// ---- pointer -----------------------------------------------------------------------

TEST_F(ControlsTest, PointerDragMovesTheStickAndItsCentre) {
    vo_kelp_KELP_Scale = 2;  // an 1600x1200 device: pixels are half units
    Step();                  // an update with the pointer up, as the loading screen gives
    vo_kelp_mdis[0] = 1;
    host->MouseDown(0, 800, 600);
    Step();
    EXPECT_EQ(vo_kelp_mdAll, 1);
    EXPECT_EQ(vo_kelp_mx, 400);
    EXPECT_EQ(vo_kelp_my, 300);
    EXPECT_EQ(vo_kelp_mPadcx, 400);
    EXPECT_EQ(vo_kelp_mPadcy, 300);
    EXPECT_FLOAT_EQ(vo_kelp_mPadx, 0);
    EXPECT_EQ(vo_kelp_mdis[0], 1);  // kept while the pointer is down

    host->MouseMove(1000, 600);  // 100 units right
    Step();
    EXPECT_FLOAT_EQ(vo_kelp_mPadx, 1);
    EXPECT_EQ(vo_kelp_mPadcx, 408);
    EXPECT_EQ(vo_kelp_msx, 100);
    EXPECT_EQ(vo_kelp_msy, 0);
    EXPECT_FLOAT_EQ(vo_kelp_ControlX(kPlayerMain, 0), 1);
    EXPECT_FLOAT_EQ(vo_kelp_ControlX(0, 0), 1);
    EXPECT_FLOAT_EQ(vo_kelp_ControlX(1, 0), 0);  // other pads keep their own sticks

    host->MouseMove(784, 600);  // 392 units: 16 left of the centre
    Step();
    EXPECT_FLOAT_EQ(vo_kelp_mPadx, -16.0f / 64);
    EXPECT_EQ(vo_kelp_mPadcx, 408);
    EXPECT_EQ(vo_kelp_msx, -108);

    host->MouseUp(0, 784, 600);
    Step();
    EXPECT_EQ(vo_kelp_mdAll, 0);
    EXPECT_EQ(vo_kelp_mPadcx, kPointerNone);
    EXPECT_EQ(vo_kelp_mwx, kPointerNone);
    EXPECT_EQ(vo_kelp_mdis[0], 0);
    EXPECT_EQ(vo_kelp_ControlX(kPlayerMain, 0), 0);  // the pads' stick again
}

TEST_F(ControlsTest, PointerStickOffWhenNotAllowedOrOnTheConsole) {
    vo_kelp_AllowMouseAnalogue(0);
    host->MouseDown(0, 100, 100);
    Step();
    host->MouseMove(300, 100);
    Step();
    EXPECT_FLOAT_EQ(vo_kelp_mPadx, 0);
    EXPECT_EQ(vo_kelp_mx, 300);  // the pointer itself still moves
    host->MouseUp(0, 300, 100);
    Step();

    vo_kelp_SetOUYA(1);
    EXPECT_EQ(vo_kelp_HasQuit, 1);
    EXPECT_EQ(vo_kelp_KELP_AllowMouseControl, 0);
    vo_kelp_AllowMouseAnalogue(1);  // even allowed, a console touch has no position
    host->MouseDown(0, 100, 100);
    Step();
    host->MouseMove(300, 100);
    Step();
    EXPECT_EQ(vo_kelp_mdAll, 1);
    EXPECT_EQ(vo_kelp_mx, kPointerNone);
    EXPECT_FLOAT_EQ(vo_kelp_mPadx, 0);
    EXPECT_FALSE(vo_kelp_MouseIn(-1000, -1000, 2000, 2000));  // no touch entry is down
}

TEST_F(ControlsTest, PointerBeforeTheFirstRenderUsesPixels) {
    ASSERT_EQ(vo_kelp_KELP_Scale, 0);
    host->MouseDown(0, 123, 45);
    Step();
    EXPECT_EQ(vo_kelp_mx, 123);
    EXPECT_EQ(vo_kelp_my, 45);
}

TEST_F(ControlsTest, PointerHitTests) {
    vo_kelp_KELP_Scale = 1;
    EXPECT_FALSE(vo_kelp_MouseIn(0, 0, 800, 600));  // nothing is down yet
    host->MouseDown(0, 100, 50);
    Step();
    struct Box {
        float x, y, w, h;
        bool in;
    };
    const Box boxes[] = {
        {90, 40, 20, 20, true}, {100, 50, 0, 0, true},  // edges included
        {100.5f, 40, 20, 20, false}, {80, 40, 19.5f, 20, false}, {90, 51, 20, 20, false},
    };
    for (const Box& b : boxes) EXPECT_EQ(vo_kelp_MouseIn(b.x, b.y, b.w, b.h), b.in) << b.x << "," << b.y;
    EXPECT_TRUE(vo_kelp_MouseIn_Centered(110, 60, 20, 20));
    EXPECT_FALSE(vo_kelp_MouseIn_Centered(111, 60, 20, 20));
    EXPECT_TRUE(vo_kelp_MouseIn_Radius(103, 54, 5));  // distance exactly 5
    EXPECT_FALSE(vo_kelp_MouseIn_Radius(103, 54, 4.99f));
    EXPECT_FLOAT_EQ(vo_kelp_Dist(0, 0, 3, 4), 5);
}

TEST_F(ControlsTest, GuessControlMethodAndLocks) {
    vo_kelp_GuessControlMethod();
    EXPECT_EQ(vo_kelp_KeyPadMouse, kMethodPad);
    host->KeyDown(86);  // V: button 4
    Step();
    vo_kelp_GuessControlMethod();
    EXPECT_EQ(vo_kelp_KeyPadMouse, kMethodKeyboard);
    host->MouseDown(0, 10, 10);
    Step();
    vo_kelp_GuessControlMethod();
    EXPECT_EQ(vo_kelp_KeyPadMouse, kMethodPointer);

    vo_kelp_LockKeys();
    for (int i = 0; i < kLatchSlots; ++i) {
        EXPECT_EQ(vo_kelp_kdis[i], 1);
        EXPECT_EQ(vo_kelp_mdis[i], 1);
    }
}

}  // namespace

// ---- quick taps ---------------------------------------------------------------------

// A press and release that both fall between two updates: exactly the next update sees
// the control held, as if the key had been down for that one update.
TEST_F(ControlsTest, TapBetweenTwoUpdatesIsSeenByExactlyOneUpdate) {
    struct Row {
        int key;
        int control;
    };
    const Row rows[] = {{13, kCtlButton1}, {27, kCtlMenu}, {39, kCtlRight}, {40, kCtlDown}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.key);
        host->KeyDown(row.key);
        host->KeyUp(row.key);
        Step();
        EXPECT_EQ(Keyboard(row.control), 1);
        Step();
        EXPECT_EQ(Keyboard(row.control), 0);
        Step();
        EXPECT_EQ(Keyboard(row.control), 0);
    }
    // The tapped direction pushes the stick once, like one update of holding it.
    host->KeyDown(39);
    host->KeyUp(39);
    Step();
    EXPECT_NEAR(Keyboard(kCtlStickX), 0.4f, kEps);
    Step();
    EXPECT_NEAR(Keyboard(kCtlStickX), 0.15f, kEps);
}

TEST_F(ControlsTest, HeldKeyStillReadsHeldAndReleaseStillEndsIt) {
    host->KeyDown(90);  // Z: button 1
    for (int i = 0; i < 5; ++i) {
        Step();
        EXPECT_EQ(Keyboard(kCtlButton1), 1) << "update " << i;
    }
    host->KeyUp(90);
    Step();
    EXPECT_EQ(Keyboard(kCtlButton1), 0);
    // Released and pressed again between two updates: held throughout.
    host->KeyDown(90);
    Step();
    host->KeyUp(90);
    host->KeyDown(90);
    Step();
    EXPECT_EQ(Keyboard(kCtlButton1), 1);
    host->KeyUp(90);
    Step();
    EXPECT_EQ(Keyboard(kCtlButton1), 0);
}

TEST_F(ControlsTest, PointerClickBetweenTwoUpdatesIsSeenByExactlyOneUpdate) {
    vo_kelp_KELP_Scale = 1;
    host->MouseDown(0, 100, 50);
    host->MouseUp(0, 100, 50);
    Step();
    EXPECT_EQ(vo_kelp_mdAll, 1);
    EXPECT_TRUE(vo_kelp_MouseIn_Centered(100, 50, 4, 4));
    Step();
    EXPECT_EQ(vo_kelp_mdAll, 0);
    EXPECT_FALSE(vo_kelp_MouseIn_Centered(100, 50, 4, 4));
}
