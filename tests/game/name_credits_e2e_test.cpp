// The name entry and the credits of the real program: skarnel under an X display,
// played through xdotool with key presses of a human length, each screen recognised in
// screenshots by what the player sees (the row of letter boxes, the credit lines in the
// middle), and the name read back from the state file the program writes. Screenshots
// are kept in test-artefacts/name_credits_e2e/ of the build directory.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "framework/save.h"  // kFieldName
#include "tests/support/e2e_program.h"
#include "tests/support/e2e_screens.h"

namespace {

namespace fs = std::filesystem;
using e2e::Blend;
using e2e::Distance;
using e2e::Field;
using e2e::Pause;
using e2e::Picture;
using e2e::ReadFile;
using e2e::Rgb;

// A screenshot and what the tests read from it. The game draws on an 800 x 600 virtual
// screen scaled to the window, so positions are virtual units times `scale`.
struct Shot {
  Picture picture;
  Rgb dominant{0, 0, 0};
  double scale = 1;

  bool White(int x, int y) const {
    const Rgb c = picture.At(x, y);
    return c.r > 190 && c.g > 190 && c.b > 190;
  }
  long CountNear(Rgb colour, double within) const {
    return picture.Count([&](Rgb c) { return Distance(c, colour) < within; });
  }
  // White pixels of the rows within `half` units of virtual height y (between virtual x0
  // and x1), and their extent.
  struct Band {
    long white = 0;
    int left = 0, right = -1;
    int width() const { return right - left + 1; }
  };
  Band WhiteBand(double y, double half, double x0 = 0, double x1 = 800) const {
    Band b;
    const int w = picture.width, h = picture.height;
    b.left = w;
    const int top = std::max(0, int((y - half) * scale)), bottom = std::min(h - 1, int((y + half) * scale));
    const int left = std::max(0, int(x0 * scale)), right = std::min(w - 1, int(x1 * scale));
    for (int yy = top; yy <= bottom; ++yy)
      for (int x = left; x <= right; ++x) {
        if (!White(x, yy)) continue;
        ++b.white;
        b.left = std::min(b.left, x);
        b.right = std::max(b.right, x);
      }
    return b;
  }
};

// A screenshot read from a picture of the window.
Shot Analyse(const Picture& picture) { return Shot{picture, e2e::Dominant(picture), picture.width / 800.0}; }

using e2e::kLoadingBackdrop;

// The main menu: its two backdrop triangles, (100, 100, 0) and (100, 50, 0) at alpha
// 0.75 over the menu's blue, or the blue itself once they have parted.
bool IsMenu(const Shot& s) {
  constexpr Rgb kBlue{0, 0, 128};
  for (Rgb c : {Blend({100, 100, 0}, 0.75, kBlue), Blend({100, 50, 0}, 0.75, kBlue), kBlue}) {
    if (Distance(s.dominant, c) < 16) return true;
  }
  return false;
}

// The name entry: thirteen 30-unit boxes across the middle, (180, 100, 0) at alpha 0.5
// and the selected one (100, 200, 100) at 0.75, over the backdrop's colour.
long UnselectedBoxPixels(const Shot& s) { return s.CountNear(Blend({180, 100, 0}, 0.5, s.dominant), 25); }
long SelectedBoxPixels(const Shot& s) { return s.CountNear(Blend({100, 200, 100}, 0.75, s.dominant), 25); }
bool IsNameEntry(const Shot& s) {
  const double box = 26 * 26 * s.scale * s.scale;  // a box, less its letter and edges
  return !IsMenu(s) && UnselectedBoxPixels(s) > 10 * box && SelectedBoxPixels(s) > 0.5 * box;
}
// The letter of box 0 while selected: drawn 8 units right of and 16 above the middle.
std::vector<bool> FirstLetter(const Shot& s) {
  std::vector<bool> mask;
  for (int y = int(264 * s.scale); y < int(304 * s.scale); ++y)
    for (int x = int(196 * s.scale); x < int(236 * s.scale); ++x) mask.push_back(s.White(x, y));
  return mask;
}

// The credits' first entry at full size: "Game", "", "the Skarnel project", "",
// "made from scratch in C++20", the lines 32 units apart around the middle.
bool IsFirstCreditEntry(const Shot& s) {
  if (IsMenu(s)) return false;
  Shot::Band line[5];
  for (int i = 0; i < 5; ++i) line[i] = s.WhiteBand(300 + 32 * (i - 2), 8);
  const double glyph = 16.5 * s.scale;  // one character's advance at the entry's size
  return line[0].white > 0 && line[0].width() < 6 * glyph && line[1].white == 0 && line[2].white > 0 &&
         line[2].width() > 15 * glyph && line[3].white == 0 && line[4].white > 0 && line[4].width() > 22 * glyph;
}

// Any moment of the credits: "Created using" stands in the bottom-right corner.
bool IsCredits(const Shot& s) { return !IsMenu(s) && s.WhiteBand(600 - 128, 8, 800 - 192, 800).white > 100; }

std::string Describe(const Shot& s) {
  std::ostringstream o;
  o << "dominant " << int(s.dominant.r) << "," << int(s.dominant.g) << "," << int(s.dominant.b);
  return o.str();
}

class NameCreditsProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    work = fs::temp_directory_path() / ("skarnel-name-credits-e2e-" + std::to_string(getpid()));
    program = std::make_unique<e2e::Program>(work, fs::path(SKARNEL_ARTEFACTS) / "name_credits_e2e");
    Launch();
  }
  void TearDown() override {
    program.reset();
    std::error_code ec;
    fs::remove_all(work, ec);
  }

  // Starts the program in the working directory, waits for its window and its menu.
  void Launch() {
    program->Launch(20);
    if (HasFatalFailure()) return;
    auto loading = [](const Shot& s) { return Distance(s.dominant, kLoadingBackdrop) < 24; };
    ASSERT_TRUE(WaitFor("loading", 20, loading));
    ASSERT_TRUE(WaitFor("menu", 60, IsMenu)) << Describe(last);
    Pause(0.5);  // the logo drops in; the list already takes keys
  }
  void Quit() { program->Quit(); }

  // A key held for about seven updates, as a player presses it.
  void Key(const std::string& key) { program->Key(key, 0.2, 0.12); }

  bool Screenshot(const std::string& name, Shot& shot) {
    Picture p;
    if (!program->Screenshot(name, p)) return false;
    shot = Analyse(p);
    return true;
  }
  // Screenshots until `done` accepts one; false after `seconds`. The last one stays in
  // `last` for failure messages.
  template <class Pred>
  bool WaitFor(const std::string& name, double seconds, Pred done) {
    return program->WaitFor(name, seconds, [&](const Picture& p) { return done(last = Analyse(p)); }, 0.1);
  }

  fs::path work;
  std::unique_ptr<e2e::Program> program;
  Shot last;
};

TEST_F(NameCreditsProgramTest, NameEntryChangesTheFirstLetterAndEnterSavesIt) {
  // "Name - Enter Name", the row under "Start Game"
  ASSERT_TRUE(e2e::SelectMenuRow(program->Window(), program->ShotPath("menu_on_name"), 1));
  Key("Return");
  ASSERT_TRUE(WaitFor("name_entry", 10, IsNameEntry))
      << Describe(last) << ", boxes " << UnselectedBoxPixels(last) << " + " << SelectedBoxPixels(last);
  const std::vector<bool> before = FirstLetter(last);
  ASSERT_GT(std::count(before.begin(), before.end(), true), 20) << "no letter in the first box";

  Key("Up");  // "N" becomes "O"
  ASSERT_TRUE(WaitFor("name_entry_changed", 10, [&](const Shot& s) { return IsNameEntry(s) && FirstLetter(s) != before; }));
  const fs::path state = work / ".lumostate";
  EXPECT_FALSE(fs::exists(state)) << "saved before the name was finished";

  Key("Return");  // finishes: saved, back to the menu
  ASSERT_TRUE(WaitFor("menu_after_name", 10, IsMenu)) << Describe(last);
  std::string text;
  for (int i = 0; i < 50 && Field(text = ReadFile(state), kFieldName).empty(); ++i) Pause(0.1);
  ASSERT_EQ(text.rfind("KELP_v2.0|", 0), 0u) << text.substr(0, 40);
  EXPECT_EQ(Field(text, kFieldName), "47");  // "O" - 32
  EXPECT_EQ(Field(text, kFieldName + 1), "65");  // "a", "m", "e" unchanged
  EXPECT_EQ(Field(text, kFieldName + 2), "77");
  EXPECT_EQ(Field(text, kFieldName + 3), "69");
  EXPECT_EQ(Field(text, kFieldName + 4), "0");  // Enter did not advance and copy the letter
  Quit();
}

TEST_F(NameCreditsProgramTest, CreditsOpenOnTheirFirstEntryAndCloseOnAFreshPress) {
  ASSERT_TRUE(e2e::SelectMenuRow(program->Window(), program->ShotPath("menu_walk"), 3));  // "Credits"
  Shot menu;
  ASSERT_TRUE(Screenshot("menu_on_credits", menu));
  ASSERT_FALSE(IsFirstCreditEntry(menu));

  ASSERT_FALSE(IsCredits(menu));

  // The first entry stays in the middle for about 4.5 s from the opening.
  Key("Return");
  ASSERT_TRUE(WaitFor("credits", 4, IsFirstCreditEntry)) << Describe(last);
  // The press that opened them has ended; they stay open.
  Pause(0.5);
  Shot still;
  ASSERT_TRUE(Screenshot("credits_after_release", still));
  EXPECT_TRUE(IsCredits(still)) << Describe(still);

  Key("z");
  ASSERT_TRUE(WaitFor("menu_after_credits", 10, IsMenu)) << Describe(last);
  Quit();
}

}  // namespace
