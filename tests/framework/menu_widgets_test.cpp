// The menu widgets on their own, through the world update of the windowless host: an
// option row off the screen, a plain button row on its scratch slot, the image button's
// hit box, and the game-mode switch. The rows inside the options screen are tested with
// the real game (tests/game/options_test.cpp).
#include <gtest/gtest.h>

#include <vector>

#include "framework/controls.h"
#include "framework/menu_widgets.h"
#include "tests/framework/world_fixture.h"

namespace {

class MenuWidgetsTest : public KelpWorldTest {
 protected:
    // Runs one update whose screen is a single option row; its result.
    int RowUpdate(int y, int setting, int item, int minValue, int maxValue) {
        int result = -1;
        app->screen = [&] { result = vo_kelp_Option(y, setting, item, 0, String("Row"), minValue, maxValue, 0); };
        Step();
        app->screen = nullptr;
        return result;
    }
    static int RowRecords() { return RecordCount() - WorldApp::kBackdropRects; }
};

TEST_F(MenuWidgetsTest, RowOffTheScreenDrawsNothingButItsSelectionPullsTheList) {
    struct Case {
        int y;
        int pull;  // per update, on the scroll target
    };
    const Case cases[] = {{-97, kRowPull}, {-400, kRowPull}, {600 + 97, -kRowPull}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.y);
        vo_kelp_KELP_MenuPos[kMenuSelected] = 3;
        vo_kelp_KELP_MenuPos[kMenuScrollTarget] = 100;
        vo_kelp_kdis[kLatchRowButtons] = 0;
        host->KeyDown(13);  // button 1 held: would activate a row on the screen
        EXPECT_EQ(RowUpdate(c.y, kSetSfxVolume, 3, 0, 10), 0);
        EXPECT_EQ(RowRecords(), 0);
        EXPECT_EQ(vo_kelp_KELP_MenuPos[kMenuScrollTarget], 100 + c.pull);
        host->KeyUp(13);
        Step();
    }
    // The same row on the screen answers the button.
    vo_kelp_kdis[kLatchRowButtons] = 0;
    vo_kelp_KELP_Set[kSetSfxVolume] = 0;
    host->KeyDown(13);
    EXPECT_EQ(RowUpdate(300, kSetSfxVolume, 3, 0, 10), 1);
    EXPECT_GT(RowRecords(), 0);
    EXPECT_EQ(vo_kelp_KELP_Set[kSetSfxVolume], 10);
}

TEST_F(MenuWidgetsTest, PlainButtonRowActivatesAndKeepsItsScratchSlotAtZero) {
    vo_kelp_KELP_MenuPos[kMenuSelected] = 1;
    vo_kelp_KELP_Set[99] = 0;
    host->KeyDown(39);  // right: a button has no value to step
    EXPECT_EQ(RowUpdate(300, 99, 1, 0, 0), 0);
    EXPECT_EQ(vo_kelp_KELP_Set[99], 0);
    host->KeyUp(39);
    vo_kelp_kdis[kLatchRowButtons] = 0;
    host->KeyDown(88);  // X: button 2
    EXPECT_EQ(RowUpdate(300, 99, 1, 0, 0), 1);
    EXPECT_EQ(vo_kelp_KELP_Set[99], 0);
    // The activation locked every latch, so the held key does not act again.
    EXPECT_EQ(RowUpdate(300, 99, 1, 0, 0), 0);
    host->KeyUp(88);
    Step();

    // A row bound outside the 256 settings edits nothing that is kept.
    const std::vector<int> before(vo_kelp_KELP_Set.begin(), vo_kelp_KELP_Set.end());
    for (int setting : {-1, 256, 100000}) {
        vo_kelp_kdis[kLatchRowButtons] = 0;
        host->KeyDown(13);
        EXPECT_EQ(RowUpdate(300, setting, 1, 0, 10), 1) << setting;
        host->KeyUp(13);
        Step();
    }
    EXPECT_EQ(std::vector<int>(vo_kelp_KELP_Set.begin(), vo_kelp_KELP_Set.end()), before);
}

TEST_F(MenuWidgetsTest, ImageButtonHitBoxIsTheImageWidthScaledOnEachAxis) {
    // A frame taller than wide would not change the box: its height is the width too.
    vo_kelp_KELP_ImgW[90] = 128;
    vo_kelp_KELP_ImgH[90] = 32;
    struct Case {
        int image;
        float sx, sy;
        float px, py;
        int hit;
        int records;
    };
    const Case cases[] = {
        {90, 1, 1, 100 + 63, 200 + 63, 1, 1},   // inside the 128 x 128 box
        {90, 1, 1, 100, 200 + 66, 0, 1},        // below it
        {90, 2, 0.5f, 100 + 127, 200, 1, 1},    // 256 wide
        {90, 2, 0.5f, 100, 200 + 40, 0, 1},     // 64 high
        {0, 1, 1, 100, 200, 0, 0},              // no such image: nothing drawn
        {100, 1, 1, 100, 200, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.image << " " << c.px << "," << c.py);
        host->MouseDown(0, c.px, c.py);
        int result = -1;
        app->screen = [&] {
            vo_kelp_SetSize(c.sx, c.sy);
            result = vo_kelp_Button(c.image, 100, 200, 5);
        };
        Step();
        EXPECT_EQ(result, c.hit);
        EXPECT_EQ(RowRecords(), c.records);
        host->MouseUp(0, c.px, c.py);
        app->screen = nullptr;
        Step();
    }
}

TEST_F(MenuWidgetsTest, GotoSetsTheModeAndATypeOfZeroOrMore) {
    vo_kelp_KELP_GameType = 5;
    EXPECT_EQ(vo_kelp_Goto(10, -1), 0);
    EXPECT_EQ(vo_kelp_KELP_GameMode, 10);
    EXPECT_EQ(vo_kelp_KELP_GameType, 5);
    vo_kelp_Goto(11, 0);
    EXPECT_EQ(vo_kelp_KELP_GameMode, 11);
    EXPECT_EQ(vo_kelp_KELP_GameType, 0);
}

}  // namespace
