// The save file's layout and check values written out as numbers here, never taken from
// the constants of the code they check: a save made by this test from those numbers
// alone must load whole, and the code's own save must lay its fields out the same way.
// Also what a save cut short at any field keeps, section by section.
#include <climits>
#include <random>
#include <string>
#include <vector>

#include "framework/identity.h"
#include "framework/save.h"
#include "tests/framework/save_fixture.h"

namespace {

// The layout: the tag, 201 settings, their check (field 202), 16 name codes, identity
// A and B, their check (221), then the 10000 score entries from field 222 with a check
// after every 32 and an unchecked tail of the last 16: 222 + 10000 + 312 = 10534 fields.
constexpr int kFields = 10534;
constexpr int kSettingsCheckAt = 202;
constexpr int kNameAt = 203;
constexpr int kIdAAt = 219, kIdBAt = 220;
constexpr int kIdCheckAt = 221;
constexpr int kScoresAt = 222;
constexpr int kEntries = 10000;
constexpr int kBlock = 32;
constexpr int kTail = 16;
constexpr int kGameNumber = 518;
constexpr long long kM1 = 518 + 97;       // settings and identity checks
constexpr long long kM2 = 518 * 13 + 71;  // block checks

int EntryField(int i) { return kScoresAt + i + i / kBlock; }
int BlockCheckField(int b) { return kScoresAt + kBlock * (b + 1) + b; }

// s + v reduced with a remainder that keeps the dividend's sign, in 64 bits.
long long Step(long long s, long long v, long long m) { return (s + v) % m; }

// A save text made field by field from the numbers above.
struct HandSave {
  std::vector<int> settings = std::vector<int>(201);
  std::vector<int> name = std::vector<int>(16);
  int idA = 0, idB = 0;
  std::vector<int> scores = std::vector<int>(kEntries);

  std::vector<std::string> Fields() const {
    std::vector<std::string> f{"KELP_v2.0"};
    long long s = 0;
    for (int v : settings) f.push_back(std::to_string(v)), s = Step(s, v, kM1);
    f.push_back(std::to_string(static_cast<int>(s)));
    long long id = 0;
    for (int k : name) f.push_back(std::to_string(k)), id = Step(id, k, kM1);
    f.push_back(std::to_string(idA)), id = Step(id, idA, kM1);
    f.push_back(std::to_string(idB)), id = Step(id, idB, kM1);
    f.push_back(std::to_string(static_cast<int>(id)));
    long long t = 0;
    for (int i = 0; i < kEntries; ++i) {
      f.push_back(std::to_string(scores[static_cast<size_t>(i)]));
      t = Step(t, i + 1LL + scores[static_cast<size_t>(i)] + kGameNumber, kM2);
      if (i % kBlock == kBlock - 1) f.push_back(std::to_string(static_cast<int>(t))), t = 0;
    }
    return f;
  }
  // Every field followed by "|".
  std::string Text() const {
    std::string out;
    for (const std::string& field : Fields()) out += field + "|";
    return out;
  }
};

HandSave Filled() {
  HandSave h;
  std::mt19937 rng(5);
  std::uniform_int_distribution<int> any(INT_MIN, INT_MAX);
  h.settings[0] = 3, h.settings[1] = 7, h.settings[11] = 1, h.settings[12] = 1;  // slot 0's default is 7
  h.settings[6] = kGameNumber;  // the save of this game
  h.settings[40] = -12345;
  for (int k = 0; k < 16; ++k) h.name[static_cast<size_t>(k)] = 33 + k * 5;
  h.idA = 20240101;
  h.idB = 123456;
  for (int& v : h.scores) v = any(rng);
  h.scores[0] = INT_MAX;
  h.scores[9999] = INT_MIN;
  return h;
}

class SaveFormatTest : public SaveTest {
 protected:
  void LoadText(const std::string& text) {
    host.WriteState(text);
    vo_kelp_Load();
  }
  static void ScribbleScores() {
    for (int i = 0; i < kEntries; ++i) vo_kelp_KELP_Score[i] = 3;
  }
};

TEST_F(SaveFormatTest, TheLayoutHasItsFixedNumbers) {
  EXPECT_EQ(EntryField(0), 222);
  EXPECT_EQ(BlockCheckField(0), 254);  // entries 222..253, then the check
  EXPECT_EQ(EntryField(32), 255);
  EXPECT_EQ(BlockCheckField(311), kFields - kTail - 1);
  EXPECT_EQ(EntryField(9984), kFields - kTail);
  EXPECT_EQ(EntryField(9999), kFields - 1);
  EXPECT_EQ(HandSave().Fields().size(), static_cast<size_t>(kFields));
}

TEST_F(SaveFormatTest, ASaveMadeFromTheNumbersAloneLoadsWhole) {
  const HandSave h = Filled();
  ScribbleScores();
  LoadText(h.Text());
  for (int k = 0; k < 16; ++k) EXPECT_EQ(vo_kelp_KELP_Username[k], h.name[static_cast<size_t>(k)]) << k;
  EXPECT_EQ(vo_kelp_KELP_UserIDA, 20240101);
  EXPECT_EQ(vo_kelp_KELP_UserIDB, 123456);
  EXPECT_EQ(vo_kelp_KELP_Set[40], -12345);
  for (int i = 0; i < kEntries; ++i) ASSERT_EQ(vo_kelp_KELP_Score[i], h.scores[static_cast<size_t>(i)]) << i;
}

// The code's own save, field by field, is the text this test makes from the numbers.
TEST_F(SaveFormatTest, TheGamesOwnSaveIsTheTextTheNumbersGive) {
  const HandSave h = Filled();
  LoadText(h.Text());
  vo_kelp_Save();
  const std::vector<std::string> want = h.Fields();
  const std::vector<std::string> got = Fields(host.ReadState());
  ASSERT_EQ(got.size(), static_cast<size_t>(kFields) + 1);  // the last "|" ends field 10533
  for (int n = 0; n < kFields; ++n) ASSERT_EQ(got[static_cast<size_t>(n)], want[static_cast<size_t>(n)]) << "field " << n;
}

// A damaged check is noticed where the numbers say it sits: the settings check at 202,
// the identity check at 221, each block's after its 32 entries; the tail has none.
TEST_F(SaveFormatTest, EachCheckGuardsTheFieldsBeforeIt) {
  const HandSave h = Filled();
  struct Case {
    const char* what;
    int field;
  } cases[] = {{"settings check", kSettingsCheckAt}, {"identity check", kIdCheckAt},
               {"check of block 0", 254}, {"check of block 311", BlockCheckField(311)},
               {"an entry of the unchecked tail", EntryField(9990)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> f = h.Fields();
    std::string& damaged = f[static_cast<size_t>(c.field)];
    damaged = damaged == "77" ? "78" : "77";
    std::string text;
    for (const std::string& field : f) text += field + "|";
    ScribbleScores();
    LoadText(text);
    EXPECT_EQ(vo_kelp_KELP_Set[0], c.field == kSettingsCheckAt ? 7 : 3);  // the default put back
    EXPECT_EQ(vo_kelp_KELP_Set[40], -12345);  // a slot without a default stays loaded
    EXPECT_EQ(vo_kelp_KELP_UserIDA == 20240101, c.field != kIdCheckAt);
    EXPECT_EQ(vo_kelp_KELP_Score[0] == INT_MAX, c.field != 254);
    EXPECT_EQ(vo_kelp_KELP_Score[9983] == h.scores[9983], c.field != BlockCheckField(311));
    if (c.field == EntryField(9990)) {
      EXPECT_EQ(vo_kelp_KELP_Score[9990], std::stoi(f[static_cast<size_t>(c.field)]));
    }
  }
}

// A save cut right after the separator of field n - 1: fields up to n - 1 are there,
// field n is there and empty (0), the rest is missing. What each section keeps then:
// a section whose check field is among the fields present is compared (an empty check
// is 0 and fails unless the sum is 0); a section whose check is missing is taken as it
// is; an entry whose field is missing keeps the value it had.
TEST_F(SaveFormatTest, ASaveCutAtAnyFieldKeepsWhatItsChecksAllow) {
  const HandSave h = Filled();
  const std::vector<std::string> f = h.Fields();
  std::vector<size_t> offset(f.size() + 1, 0);  // where field n starts
  for (size_t n = 0; n < f.size(); ++n) offset[n + 1] = offset[n] + f[n].size() + 1;

  std::vector<int> cuts;
  for (int n = kScoresAt - 1; n < kScoresAt + 3 * kBlock + 4; ++n) cuts.push_back(n);
  for (int n = kScoresAt + 3 * kBlock + 4; n < kFields; n += 97) cuts.push_back(n);
  for (int n = kFields - kTail - 3; n < kFields; ++n) cuts.push_back(n);

  for (int n : cuts) {
    SCOPED_TRACE("cut before field " + std::to_string(n));
    ScribbleScores();
    LoadText(h.Text().substr(0, offset[static_cast<size_t>(n)]));
    // The settings and identity sections are whole in every cut here but the first,
    // where the identity check is the empty field: a fresh player, name and all.
    EXPECT_EQ(vo_kelp_KELP_Set[0], 3);
    EXPECT_EQ(vo_kelp_KELP_Set[40], -12345);
    EXPECT_EQ(vo_kelp_KELP_UserIDA == 20240101, n > kIdCheckAt);
    if (n > kIdCheckAt) {
      for (int k = 0; k < 16; ++k) ASSERT_EQ(vo_kelp_KELP_Username[k], h.name[static_cast<size_t>(k)]) << k;
    }
    for (int i = 0; i < kEntries; ++i) {
      const int field = EntryField(i);
      const int check = i < kEntries - kTail ? BlockCheckField(i / kBlock) : INT_MAX;
      int want = 3;  // missing: kept
      if (field < n) want = h.scores[static_cast<size_t>(i)];
      if (field == n) want = 0;
      // The block's check is the empty field: compared with a sum that is not 0.
      if (check == n) want = 0;
      ASSERT_EQ(vo_kelp_KELP_Score[i], want) << "entry " << i;
    }
  }
}

}  // namespace
