// Joystick mapping from raw window-system axes and buttons, as tables, and the input
// device's polling of the four ports through a host that reports scripted pads.
#include <gtest/gtest.h>

#include <vector>

#include "host/headless_game.h"
#include "host/joystick.h"
#include "tests/input/input_delegate.h"

namespace {

struct Pad {
    std::vector<float> axes;
    std::vector<unsigned char> buttons;
};

vojoy::Reading Map(const Pad& p) {
    return vojoy::MapJoystick(p.axes.data(), int(p.axes.size()), p.buttons.data(), int(p.buttons.size()));
}

std::vector<unsigned char> Pressed(int count, std::initializer_list<int> down) {
    std::vector<unsigned char> b(size_t(count), 0);
    for (int i : down) b[size_t(i)] = 1;
    return b;
}

struct StickCase {
    const char* name;
    Pad pad;
    float joyx0, joyy0, joyz0, joyx1, joyy1, joyz1;
};

const StickCase kStickCases[] = {
    {"layout P: 5 axes, 14 buttons", {{0.1f, 0.2f, 0.3f, 0.4f, 0.5f}, Pressed(14, {6, 7})},
     0.1f, -0.2f, 0.3f, 0.5f, -0.4f, -0.3f},
    {"layout Q: raw buttons 6 and 7 are the triggers", {{0.1f, 0.2f, 0.3f, 0.4f}, Pressed(16, {6})},
     0.1f, 0.2f, 1.0f, 0.3f, -0.4f, 0.0f},
    {"5 axes but 15 buttons is layout Q", {{0.1f, 0.2f, 0.3f, 0.4f, 0.5f}, Pressed(15, {7})},
     0.1f, 0.2f, 0.0f, 0.3f, -0.4f, 1.0f},
    {"axes past the reported count read 0", {{-1.0f, 1.0f}, Pressed(16, {})},
     -1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f},
    {"buttons past the reported count read released", {{0, 0, 0, 0}, Pressed(6, {5})},
     0, 0, 0, 0, 0, 0},
    {"a raw value other than 1 is not a press", {{0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 2, 255}},
     0, 0, 0, 0, 0, 0},
    {"no axes and no buttons", {{}, {}}, 0, 0, 0, 0, 0, 0},
};

TEST(JoystickMapping, SticksAndTriggers) {
    for (const StickCase& c : kStickCases) {
        SCOPED_TRACE(c.name);
        vojoy::Reading r = Map(c.pad);
        EXPECT_FLOAT_EQ(r.joyx[0], c.joyx0);
        EXPECT_FLOAT_EQ(r.joyy[0], c.joyy0);
        EXPECT_FLOAT_EQ(r.joyz[0], c.joyz0);
        EXPECT_FLOAT_EQ(r.joyx[1], c.joyx1);
        EXPECT_FLOAT_EQ(r.joyy[1], c.joyy1);
        EXPECT_FLOAT_EQ(r.joyz[1], c.joyz1);
    }
}

// Which raw button drives each of the logical buttons 0-13 on each layout.
constexpr int kRawForLogicalP[14] = {0, 1, 2, 3, 4, 5, 6, 7, 13, 10, 11, 12, 8, 9};
constexpr int kRawForLogicalQ[14] = {1, 2, 0, 3, 4, 5, 8, 9, 15, 12, 13, 14, 10, 11};

TEST(JoystickMapping, EachRawButtonLandsOnItsLogicalButton) {
    struct Layout {
        const char* name;
        int axes, buttons;
        const int* rawFor;
    } layouts[] = {{"P", 5, 14, kRawForLogicalP}, {"Q", 6, 16, kRawForLogicalQ}};
    for (const Layout& l : layouts) {
        for (int logical = 0; logical < 14; ++logical) {
            SCOPED_TRACE(testing::Message() << "layout " << l.name << ", logical " << logical);
            Pad pad{std::vector<float>(size_t(l.axes), 0.0f), Pressed(l.buttons, {l.rawFor[logical]})};
            vojoy::Reading r = Map(pad);
            for (int b = 0; b < vojoy::kLogicalButtons; ++b) EXPECT_EQ(r.buttons[b], b == logical) << b;
        }
    }
    // Logical buttons 14-31 never press, whatever the pad has.
    Pad many{{0, 0}, std::vector<unsigned char>(32, 1)};
    vojoy::Reading r = Map(many);
    for (int b = 14; b < 32; ++b) EXPECT_FALSE(r.buttons[b]) << b;
}

// A host with scripted pads behind ports 0..n-1; polling runs them through the same
// mapping as the windowed host. Records the ports it was asked for.
class PadHost : public VoHeadlessGame {
 public:
    std::vector<Pad> pads;
    std::vector<int> polled;

    bool PollJoystick(int port, Array<float> joyx, Array<float> joyy, Array<float> joyz,
                      Array<bool> buttons) override {
        polled.push_back(port);
        if (port < 0 || port >= int(pads.size())) return false;
        return vojoy::StoreReading(Map(pads[size_t(port)]), joyx, joyy, joyz, buttons);
    }
};

class JoystickPollTest : public InputHostTest<PadHost> {
 protected:
    void Update(const std::function<void(c_InputDevice&)>& check) {
        delegate->onUpdate = check;
        host.polled.clear();
        host.Step();
        delegate->onUpdate = nullptr;
    }
};

TEST_F(JoystickPollTest, NoJoystickPollsPortZeroAndChangesNothing) {
    host.KeyDown(256);  // a joystick code held by some other source stays as it is
    Update([](c_InputDevice& in) {
        EXPECT_EQ(in.p_KeyHit(256), 1);
        EXPECT_TRUE(in.p_KeyDown(256));
        EXPECT_EQ(in.m_keyHitPut, 1);
        EXPECT_EQ(vo_input_JoyX(0, 0), 0);
    });
    EXPECT_EQ(host.polled, std::vector<int>{0});
}

TEST_F(JoystickPollTest, ButtonsBecomeKeysHitOncePerPress) {
    host.pads = {Pad{{0.25f, 0.5f, 0, 0, 0}, Pressed(14, {0, 13})},  // layout P
                 Pad{{0, 0, 0.75f, 0.5f}, Pressed(16, {1})}};        // layout Q
    Update([](c_InputDevice& in) {
        EXPECT_TRUE(vo_input_JoyDown(0, 0));
        EXPECT_TRUE(vo_input_JoyDown(8, 0));   // raw 13 on layout P
        EXPECT_TRUE(vo_input_JoyDown(0, 1));   // raw 1 on layout Q
        EXPECT_EQ(in.p_KeyHit(256 + 0), 1);
        EXPECT_EQ(in.p_KeyHit(256 + 8), 1);
        EXPECT_EQ(in.p_KeyHit(256 + 32), 1);
        EXPECT_EQ(in.m_keyHitPut, 3);
        EXPECT_FLOAT_EQ(vo_input_JoyX(0, 0), 0.25f);
        EXPECT_FLOAT_EQ(vo_input_JoyY(0, 0), -0.5f);
        EXPECT_FLOAT_EQ(vo_input_JoyX(1, 1), 0.75f);
        EXPECT_FLOAT_EQ(vo_input_JoyY(1, 1), -0.5f);
    });
    EXPECT_EQ(host.polled, (std::vector<int>{0, 1, 2}));  // stops at the first port that fails

    Update([](c_InputDevice& in) {  // still held: down, no new hit
        EXPECT_TRUE(vo_input_JoyDown(0, 0));
        EXPECT_EQ(in.p_KeyHit(256), 0);
        EXPECT_EQ(in.m_keyHitPut, 0);
    });
    host.pads[0].buttons = Pressed(14, {13});
    Update([](c_InputDevice&) {
        EXPECT_FALSE(vo_input_JoyDown(0, 0));
        EXPECT_TRUE(vo_input_JoyDown(8, 0));
    });
    host.pads[0].buttons = Pressed(14, {0});
    Update([](c_InputDevice& in) { EXPECT_EQ(in.p_KeyHit(256), 1); });
}

}  // namespace
