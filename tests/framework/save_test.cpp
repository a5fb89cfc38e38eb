// Save and Load through the host's real state file: the round trip, the format the
// file keeps, the damage each check value confines, foreign and cut-short saves, the
// fix-ups every load makes, and hostile texts of any shape.
#include <algorithm>
#include <climits>
#include <functional>
#include <optional>
#include <random>

#include "framework/identity.h"
#include "framework/save.h"
#include "framework/screen.h"
#include "tests/framework/save_fixture.h"

namespace {

// Field number of score entry i: each complete block of 32 before it adds its check.
int ScoreField(int i) { return kFieldScores + i + i / kScoreBlock; }

struct Snapshot {
  std::vector<int> settings, name, scores;
  int idA = 0, idB = 0;

  static Snapshot Take() {
    Snapshot s;
    s.settings.assign(vo_kelp_KELP_Set.begin(), vo_kelp_KELP_Set.begin() + kSavedSettings);
    s.name.assign(vo_kelp_KELP_Username.begin(), vo_kelp_KELP_Username.end());
    s.scores.assign(vo_kelp_KELP_Score.begin(), vo_kelp_KELP_Score.end());
    s.idA = vo_kelp_KELP_UserIDA;
    s.idB = vo_kelp_KELP_UserIDB;
    return s;
  }
};

class SaveDataTest : public SaveTest {
 protected:
  // Every persisted value set to something a default or a zero would not give,
  // extremes and negatives included. Slot 21 (overscan) and 23 (screenshot mode) are
  // left 0: a load resets them (tested on its own).
  void FillEverything() {
    std::mt19937 rng(17);
    std::uniform_int_distribution<int> any(INT_MIN, INT_MAX);
    Array<int>& set = vo_kelp_KELP_Set;
    for (int k = 0; k < kSavedSettings; ++k) set[k] = any(rng);
    set[kSetOverscan] = 0;
    set[kSetScreenshot] = 0;
    set[0] = INT_MIN;
    set[1] = INT_MAX;
    for (int k = 0; k < kSavedNameCodes; ++k) vo_kelp_KELP_Username[k] = static_cast<int>(rng() % 95);
    vo_kelp_KELP_UserIDA = 20231224;
    vo_kelp_KELP_UserIDB = -987654321;
    for (int i = 0; i < kSavedScores; ++i) vo_kelp_KELP_Score[i] = any(rng);
    vo_kelp_KELP_Score[5] = INT_MIN;
    vo_kelp_KELP_Score[9999] = INT_MAX;
  }
  // Scribbles over the arrays so that a load has to restore every value itself.
  static void Scribble() {
    for (int k = 0; k < kSavedSettings; ++k) vo_kelp_KELP_Set[k] = 3;
    for (int k = 0; k < kSavedNameCodes; ++k) vo_kelp_KELP_Username[k] = 3;
    for (int i = 0; i < kSavedScores; ++i) vo_kelp_KELP_Score[i] = 3;
    vo_kelp_KELP_UserIDA = 3;
    vo_kelp_KELP_UserIDB = 3;
  }
  // A filled state saved to the file; returns what was saved.
  Snapshot SaveFilled() {
    FillEverything();
    vo_kelp_Save();
    return Snapshot::Take();
  }
  void LoadText(const std::string& text) {
    host.WriteState(text);
    vo_kelp_Load();
  }
};

TEST_F(SaveDataTest, RoundTripRestoresEverySavedValue) {
  const Snapshot saved = SaveFilled();
  EXPECT_EQ(saved.settings[kSetGameNumber], kGame);  // the save stamps its game number

  Scribble();
  vo_kelp_Load();
  const Snapshot loaded = Snapshot::Take();
  EXPECT_EQ(loaded.settings, saved.settings);
  EXPECT_EQ(loaded.name, saved.name);
  EXPECT_EQ(loaded.idA, saved.idA);
  EXPECT_EQ(loaded.idB, saved.idB);
  EXPECT_EQ(loaded.scores, saved.scores);
}

TEST_F(SaveDataTest, FileIsOneTaggedLineOfFieldsEachEndingInTheSeparator) {
  SaveFilled();
  const std::string text = host.ReadState();
  EXPECT_EQ(text.rfind("KELP_v2.0|", 0), 0u);
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.back(), '|');
  EXPECT_EQ(text.find('\n'), std::string::npos);
  const std::vector<std::string> fields = Fields(text);
  ASSERT_EQ(fields.size(), static_cast<size_t>(kSaveFields) + 1);  // the last "|" ends field 10533
  EXPECT_EQ(fields[kSaveFields], "");
  EXPECT_EQ(fields[1], std::to_string(INT_MIN));  // "%i": sign, no padding
  EXPECT_EQ(fields[ScoreField(9999)], std::to_string(INT_MAX));
  EXPECT_EQ(fields[kFieldIdB], "-987654321");
}

// The check constants are part of the file format: saves written by earlier builds
// must keep loading. These values were worked out by hand for game 518.
TEST_F(SaveDataTest, CheckValuesKeepTheirFixedConstants) {
  vo_kelp_SetDefaults();  // settings 0 and 1: 7, 11 and 12: 1; the save adds 518 in slot 6
  for (int k = 0; k < kSavedNameCodes; ++k) vo_kelp_KELP_Username[k] = 0;
  vo_kelp_KELP_Username[0] = 600;
  vo_kelp_KELP_UserIDA = 20;
  vo_kelp_KELP_UserIDB = -5;
  vo_kelp_KELP_Score[63] = -30000;
  vo_kelp_Save();
  const std::vector<std::string> f = Fields(host.ReadState());
  EXPECT_EQ(f[kFieldSettingsCheck], "534");  // (7 + 7 + 518 + 1 + 1) mod (518 + 97)
  // 600 mod 615 = 600, + 20 -> 620 mod 615 = 5, + -5 -> 0
  EXPECT_EQ(f[kFieldIdCheck], "0");
  // Block 0, all zero: sum of (i + 1 + 518) for i = 0..31 = 17104, mod (518 * 13 + 71 = 6805)
  EXPECT_EQ(f[kFieldScores + 32], "3494");
  // Block 1 (entries 32..63) reaches 3936 before its last entry, then
  // 3936 + 64 - 30000 + 518 = -25482, whose truncating remainder keeps the sign: -5067.
  EXPECT_EQ(f[kFieldScores + 65], "-5067");
}

// Each check guards its own section: damage in one leaves the others loaded.
TEST_F(SaveDataTest, ChangedScoreDigitClearsExactlyItsBlock) {
  for (int entry : {0, 31, 4000, 9983}) {
    SCOPED_TRACE(entry);
    const Snapshot saved = SaveFilled();
    std::vector<std::string> f = Fields(host.ReadState());
    std::string& digits = f[ScoreField(entry)];
    char& d = digits.back();
    d = d == '9' ? '8' : static_cast<char>(d + 1);
    Scribble();
    LoadText(Join(f));
    const int block = entry / kScoreBlock;
    for (int i = 0; i < kSavedScores; ++i) {
      const int expected = i / kScoreBlock == block ? 0 : saved.scores[static_cast<size_t>(i)];
      ASSERT_EQ(vo_kelp_KELP_Score[i], expected) << "entry " << i;
    }
    EXPECT_EQ(Snapshot::Take().settings, saved.settings);
    EXPECT_EQ(vo_kelp_KELP_UserIDA, saved.idA);
  }
}

TEST_F(SaveDataTest, ChangeInTheLastSixteenEntriesGoesUndetected) {
  const Snapshot saved = SaveFilled();
  std::vector<std::string> f = Fields(host.ReadState());
  f[ScoreField(9984)] = "12345";
  f[ScoreField(9999)] = "-7";
  LoadText(Join(f));
  EXPECT_EQ(vo_kelp_KELP_Score[9984], 12345);
  EXPECT_EQ(vo_kelp_KELP_Score[9999], -7);
  EXPECT_EQ(vo_kelp_KELP_Score[9983], saved.scores[9983]);
}

TEST_F(SaveDataTest, WrongSettingsCheckPutsTheDefaultsBackOverTheLoadedSettings) {
  const Snapshot saved = SaveFilled();
  std::vector<std::string> f = Fields(host.ReadState());
  f[kFieldSettings + 100] = "424242";  // slot 100, which the defaults do not cover
  Scribble();
  LoadText(Join(f));
  const Array<int>& set = vo_kelp_KELP_Set;
  EXPECT_EQ(set[kSetMusicVolume], 7);
  EXPECT_EQ(set[kSetSfxVolume], 7);
  EXPECT_EQ(set[kSetInvertLeftY], 1);
  EXPECT_EQ(set[100], 424242);  // a slot the defaults leave keeps its loaded value
  EXPECT_EQ(set[kSetPractice], saved.settings[kSetPractice]);
  EXPECT_EQ(Snapshot::Take().scores, saved.scores);  // the other sections still load
  EXPECT_EQ(vo_kelp_KELP_UserIDA, saved.idA);
}

TEST_F(SaveDataTest, WrongIdentityCheckGivesAFreshIdentityAndKeepsTheScores) {
  const Snapshot saved = SaveFilled();
  std::vector<std::string> f = Fields(host.ReadState());
  f[kFieldIdB] = "1";
  LoadText(Join(f));
  EXPECT_EQ(vo_kelp_KELP_UserIDA, 20240309);  // today, from the host's calendar
  EXPECT_GE(vo_kelp_KELP_UserIDB, 140507000);  // a clean 14:05:07 and three random digits
  EXPECT_LE(vo_kelp_KELP_UserIDB, 140507999);
  EXPECT_EQ(vo_kelp_MyName().ToUtf8().substr(0, 4), "Name");
  EXPECT_EQ(vo_kelp_KELP_Username[4], saved.name[4]);
  EXPECT_EQ(Snapshot::Take().scores, saved.scores);
}

TEST_F(SaveDataTest, SaveOfAnotherGameLoadsNoPlayerData) {
  FillEverything();
  vo_kelp_SetGameNumber(517);
  vo_kelp_Save();
  vo_kelp_SetGameNumber(kGame);
  for (int i = 0; i < kSavedScores; ++i) vo_kelp_KELP_Score[i] = 3;
  for (int k = 0; k < kSavedNameCodes; ++k) vo_kelp_KELP_Username[k] = 0;
  vo_kelp_KELP_UserIDB = 0;
  vo_kelp_Load();
  for (int i = 0; i < kSavedScores; ++i) ASSERT_EQ(vo_kelp_KELP_Score[i], 3) << "entry " << i;
  EXPECT_EQ(vo_kelp_MyName(), String("Enter Name   "));
  EXPECT_EQ(vo_kelp_KELP_UserIDA, 20240309);  // fresh, not the saved 20231224
  EXPECT_EQ(vo_kelp_KELP_Set[kSetMusicVolume], 7);
}

TEST_F(SaveDataTest, LoadTurnsScreenshotModeOffAndOverscanToZeroOutsideConsoleMode) {
  for (int ouya : {0, 1}) {
    SCOPED_TRACE(ouya);
    vo_kelp_isOuya = ouya;
    vo_kelp_SetDefaults();
    vo_kelp_KELP_Set[kSetScreenshot] = 1;
    vo_kelp_KELP_Set[kSetOverscan] = 5;
    vo_kelp_KELP_Set[kSetFrameRate] = 1;
    vo_kelp_KELP_ScreenshotMode = 1;
    vo_kelp_Save();
    vo_kelp_KELP_DebugMode = 0;
    vo_kelp_Load();
    EXPECT_EQ(vo_kelp_KELP_ScreenshotMode, 0);
    EXPECT_EQ(vo_kelp_KELP_Set[kSetScreenshot], 0);
    EXPECT_EQ(vo_kelp_KELP_Set[kSetOverscan], ouya ? 5 : 0);
    EXPECT_EQ(vo_kelp_KELP_DebugMode, 1);
  }
  vo_kelp_isOuya = 0;
  // Also when the load finds nothing usable.
  vo_kelp_KELP_ScreenshotMode = 1;
  LoadText("not a save");
  EXPECT_EQ(vo_kelp_KELP_ScreenshotMode, 0);
}

// A text cut short loads what it holds: the fields before the cut, a partial last field
// read as far as it goes, and nothing after it.
TEST_F(SaveDataTest, CutShortTextLoadsTheFieldsItHolds) {
  const Snapshot saved = SaveFilled();
  const std::string text = host.ReadState();
  const std::vector<std::string> f = Fields(text);
  auto offsetOfField = [&](int n) {
    size_t at = 0;
    for (int k = 0; k < n; ++k) at += f[static_cast<size_t>(k)].size() + 1;
    return at;
  };

  // Cut just after entry 100's separator: entry 101's field exists and is empty (0),
  // entries 102 on are missing and keep their values; block 3 (96..127) has no check
  // field, so it is not compared; blocks 0..2 were checked and kept.
  for (int i = 0; i < kSavedScores; ++i) vo_kelp_KELP_Score[i] = 3;
  LoadText(text.substr(0, offsetOfField(ScoreField(101))));
  for (int i = 0; i <= 100; ++i) ASSERT_EQ(vo_kelp_KELP_Score[i], saved.scores[static_cast<size_t>(i)]) << i;
  EXPECT_EQ(vo_kelp_KELP_Score[101], 0);
  for (int i = 102; i < kSavedScores; ++i) ASSERT_EQ(vo_kelp_KELP_Score[i], 3) << i;

  // Cut inside a name code's field: the settings and their check loaded, the codes
  // before it too, and the identity keeps the fresh one the load began with.
  LoadText(text.substr(0, offsetOfField(kFieldName + 5) + 1));
  EXPECT_EQ(Snapshot::Take().settings, saved.settings);
  for (int k = 0; k < 5; ++k) EXPECT_EQ(vo_kelp_KELP_Username[k], saved.name[static_cast<size_t>(k)]);
  EXPECT_EQ(vo_kelp_KELP_UserIDA, 20240309);

  // Every cut point of the first fields, and a spread over the rest. A field the cut
  // reaches is read as far as it goes (its partial digits; nothing or a lone "-" is 0),
  // one it does not reach is missing. Before the identity no score field is there and
  // the player is a fresh one; once the identity is whole it is the saved one, and each
  // score entry is what its field holds, cleared with its block when the block's check
  // is there but not the saved value, or the value it had when missing.
  auto partial = [&](int n, size_t cut) -> std::optional<int> {
    const size_t start = offsetOfField(n);
    if (cut < start) return std::nullopt;
    const std::string digits = f[static_cast<size_t>(n)].substr(0, cut - start);
    return digits.empty() || digits == "-" ? 0 : std::stoi(digits);
  };
  const size_t identityWhole = offsetOfField(kFieldIdCheck + 1) - 1;  // its separator may be cut
  for (size_t cut = 0; cut < text.size(); cut += cut < 120 ? 1 : (cut < 4000 ? 97 : 9973)) {
    SCOPED_TRACE("cut at byte " + std::to_string(cut));
    for (int i = 0; i < kSavedScores; ++i) vo_kelp_KELP_Score[i] = 3;
    LoadText(text.substr(0, cut));
    if (cut < offsetOfField(kFieldIdA)) {
      EXPECT_EQ(vo_kelp_KELP_UserIDA, 20240309);
      for (int i = 0; i < kSavedScores; ++i) ASSERT_EQ(vo_kelp_KELP_Score[i], 3) << i;
      continue;
    }
    if (cut < identityWhole) continue;
    EXPECT_EQ(Snapshot::Take().settings, saved.settings);
    EXPECT_EQ(vo_kelp_KELP_UserIDA, saved.idA);
    EXPECT_EQ(vo_kelp_KELP_UserIDB, saved.idB);
    for (int i = 0; i < kSavedScores; ++i) {
      int want = partial(ScoreField(i), cut).value_or(3);
      const int block = i / kScoreBlock;
      if (block < kCheckedBlocks) {
        const int checkField = ScoreField(block * kScoreBlock + kScoreBlock - 1) + 1;
        const std::optional<int> check = partial(checkField, cut);
        if (check && *check != std::stoi(f[static_cast<size_t>(checkField)])) want = 0;
      }
      ASSERT_EQ(vo_kelp_KELP_Score[i], want) << "entry " << i;
    }
  }
}

TEST_F(SaveDataTest, Utf16SaveWithByteOrderMarkLoadsInFull) {
  const Snapshot saved = SaveFilled();
  const std::string text = host.ReadState();
  std::string utf16 = "\xff\xfe";
  for (char c : text) {
    utf16 += c;
    utf16 += '\0';
  }
  Scribble();
  LoadText(utf16);
  EXPECT_EQ(Snapshot::Take().scores, saved.scores);
  EXPECT_EQ(vo_kelp_KELP_UserIDB, saved.idB);
}

// Hostile texts: each loads without crashing or reading past its fields and leaves the
// outcome its row names.
TEST_F(SaveDataTest, HostileTextsFallBackSafely) {
  std::mt19937 rng(5);
  std::string junk(200000, '\0');
  for (char& c : junk) c = static_cast<char>(rng());
  const std::string million(1000000, '9');
  const Snapshot saved = SaveFilled();
  const std::string real = host.ReadState();
  std::string utf16NoMark;
  for (char c : real) {
    utf16NoMark += c;
    utf16NoMark += '\0';
  }

  // slot100: settings slot 100 afterwards (3 = the value before the load, untouched);
  // fromSave: the name, identity and scores came from the text.
  struct Row {
    const char* name;
    std::string text;
    int slot100;
    bool fromSave;
  };
  const Row rows[] = {
      {"empty", "", 3, false},
      {"binary junk", junk, 3, false},
      {"a million separators", std::string(1000000, '|'), 3, false},
      // Empty settings fields read 0 and match their check of 0, but slot 6 is then no
      // game number of ours.
      {"tag then a million separators", "KELP_v2.0" + std::string(1000000, '|'), 0, false},
      {"tag then fields of a million digits", "KELP_v2.0|" + million + "|" + million, 3, false},
      {"tag with a trailing blank", "KELP_v2.0 |1|2|", 3, false},
      {"UTF-16 without a byte-order mark", utf16NoMark, 3, false},
      {"real save followed by a million more fields", real + std::string(1000000, '|') + million,
       saved.settings[100], true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    for (int i = 0; i < kSavedScores; ++i) vo_kelp_KELP_Score[i] = 3;
    for (int k = 0; k < kSavedSettings; ++k) vo_kelp_KELP_Set[k] = 3;
    vo_kelp_KELP_UserIDB = 0;
    LoadText(row.text);
    EXPECT_EQ(vo_kelp_KELP_Set[kSetMusicVolume], row.fromSave ? INT_MIN : 7);
    EXPECT_EQ(vo_kelp_KELP_Set[100], row.slot100);
    EXPECT_EQ(vo_kelp_KELP_UserIDA, row.fromSave ? saved.idA : 20240309);
    EXPECT_EQ(vo_kelp_KELP_Score[777], row.fromSave ? saved.scores[777] : 3);
    EXPECT_EQ(vo_kelp_KELP_Score[9999], row.fromSave ? saved.scores[9999] : 3);
  }
}

}  // namespace
