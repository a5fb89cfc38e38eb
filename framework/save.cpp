// Save and Load of the framework's persisted arrays. The text is read with one forward
// cursor over its fields, so a hostile text costs no more than its first 10534 fields
// however many separators it holds, and nothing is allocated per field.
#include "framework/save.h"

#include <charconv>
#include <cstdlib>
#include <string>

#include "framework/globals.h"
#include "framework/identity.h"
#include "framework/screen.h"  // vo_kelp_SetDefaults
#include "app/app.h"          // vo_app__game: the host's persisted state
#include "host/file.h"         // kSaveOk
#include "runtime/error.h"     // voPrint

namespace {

constexpr int kNumberPrefix = 63;  // a field is read from its first 63 characters

// One field of the text: units [begin, begin + length).
struct Field {
  const Char* begin = nullptr;
  int length = 0;
};

// The fields of a text in order, as splitting it at every "|" would give them: n
// separators make n + 1 fields, the empty text is one empty field.
class FieldCursor {
 public:
  explicit FieldCursor(const String& text) : p_(text.Data()), n_(text.Length()) {}

  // The next field, or false once the last one has been taken.
  bool Next(Field& f) {
    if (done_) return false;
    int end = pos_;
    while (end < n_ && p_[end] != kSaveSeparator) ++end;
    f.begin = p_ + pos_;
    f.length = end - pos_;
    if (end == n_) {
      done_ = true;
    } else {
      pos_ = end + 1;
    }
    return true;
  }

 private:
  const Char* p_;
  int n_;
  int pos_ = 0;
  bool done_ = false;
};

// The field as a decimal number, read like String::ToInt: the low byte of each of the
// first 63 characters, leading blanks, an optional sign, digits up to the first other
// character; 0 without digits.
int Parse(const Field& f) {
  char text[kNumberPrefix + 1];
  const int n = f.length < kNumberPrefix ? f.length : kNumberPrefix;
  for (int i = 0; i < n; ++i) text[i] = static_cast<char>(f.begin[i] & 0xff);
  text[n] = 0;
  return static_cast<int>(std::strtol(text, nullptr, 10));
}

bool IsTag(const Field& f) {
  const std::string_view tag(kSaveTag);
  if (f.length != static_cast<int>(tag.size())) return false;
  for (int i = 0; i < f.length; ++i) {
    if (f.begin[i] != static_cast<Char>(tag[static_cast<size_t>(i)])) return false;
  }
  return true;
}

// (sum + value) mod m, truncating. |sum| < m and values are ints, so nothing overflows.
long long AddMod(long long sum, long long value, long long m) { return (sum + value) % m; }

void AppendField(std::string& out, long long value) {
  char digits[24];
  const auto r = std::to_chars(digits, digits + sizeof digits, value);
  out.append(digits, r.ptr);
  out.push_back('|');
}

// What every load leaves behind, whichever way it ends: screenshot mode never survives
// a restart, and outside console mode the picture is never shrunk for overscan.
void LoadFixUps() {
  Array<int>& set = vo_kelp_KELP_Set;
  if (vo_kelp_isOuya == 0 && set[kSetOverscan] != 0) set[kSetOverscan] = 0;
  vo_kelp_KELP_DebugMode = set[kSetFrameRate];
  set[kSetScreenshot] = 0;
  vo_kelp_KELP_ScreenshotMode = 0;
}

}  // namespace

namespace kelp {

long long SettingsCheckModulus(int gameNum) { return static_cast<long long>(gameNum) + kCheckOffset; }

long long BlockCheckModulus(int gameNum) {
  return static_cast<long long>(gameNum) * kCheckMultiplier + kCheckAddend;
}

int BlockCheck(const int* scores, int first, int count, int gameNum) {
  const long long m = BlockCheckModulus(gameNum);
  long long t = 0;
  for (int i = first; i < first + count; ++i) {
    t = AddMod(t, static_cast<long long>(i) + 1 + scores[i] + gameNum, m);
  }
  return static_cast<int>(t);
}

}  // namespace kelp

String vo_kelp__SaveText() {
  const int game = vo_kelp_KELP_GameNum;
  const Array<int>& set = vo_kelp_KELP_Set;
  const Array<int>& name = vo_kelp_KELP_Username;
  const Array<int>& scores = vo_kelp_KELP_Score;
  const long long m1 = kelp::SettingsCheckModulus(game);

  std::string out;
  out.reserve(64 * 1024);
  out += kSaveTag;
  out.push_back('|');

  long long s = 0;
  for (int k = 0; k < kSavedSettings; ++k) {
    AppendField(out, set[k]);
    s = AddMod(s, set[k], m1);
  }
  AppendField(out, static_cast<int>(s));

  long long id = 0;
  for (int k = 0; k < kSavedNameCodes; ++k) {
    AppendField(out, name[k]);
    id = AddMod(id, name[k], m1);
  }
  AppendField(out, vo_kelp_KELP_UserIDA);
  id = AddMod(id, vo_kelp_KELP_UserIDA, m1);
  AppendField(out, vo_kelp_KELP_UserIDB);
  id = AddMod(id, vo_kelp_KELP_UserIDB, m1);
  AppendField(out, static_cast<int>(id));

  for (int b = 0; b < kCheckedBlocks; ++b) {
    const int first = b * kScoreBlock;
    for (int i = first; i < first + kScoreBlock; ++i) AppendField(out, scores[i]);
    AppendField(out, kelp::BlockCheck(scores.begin(), first, kScoreBlock, game));
  }
  for (int i = kCheckedBlocks * kScoreBlock; i < kSavedScores; ++i) AppendField(out, scores[i]);
  return String(out.c_str());
}

int vo_kelp_Save() {
  vo_kelp_KELP_Set[kSetGameNumber] = vo_kelp_KELP_GameNum;
  const String text = vo_kelp__SaveText();
  if (vo_app__game && vo_app__game->SaveState(text) != kSaveOk) {
    voPrint(String("Save error: the state file could not be written"));
  }
  return 0;
}

int vo_kelp_Load() {
  vo_kelp__LoadText(vo_app__game ? vo_app__game->LoadState() : String());
  return 0;
}

void vo_kelp__LoadText(const String& text) {
  const int game = vo_kelp_KELP_GameNum;
  Array<int>& set = vo_kelp_KELP_Set;
  Array<int>& name = vo_kelp_KELP_Username;
  Array<int>& scores = vo_kelp_KELP_Score;
  const long long m1 = kelp::SettingsCheckModulus(game);
  const long long m2 = kelp::BlockCheckModulus(game);

  // Whatever fails below leaves the defaults and a fresh identity.
  vo_kelp_SetDefaults();
  vo_kelp_KELP_UserIDA = 0;
  vo_kelp_NewUser();

  FieldCursor fields(text);
  Field f;
  if (!fields.Next(f) || !IsTag(f)) {
    LoadFixUps();
    return;
  }

  long long s = 0;
  for (int k = 0; k < kSavedSettings && fields.Next(f); ++k) {
    set[k] = Parse(f);
    s = AddMod(s, set[k], m1);
  }
  // A wrong check puts the defaults back over the slots they cover; the other loaded
  // slots stay.
  if (fields.Next(f) && Parse(f) != static_cast<int>(s)) vo_kelp_SetDefaults();
  if (set[kSetGameNumber] != game) {  // another game's save: its player data is not ours
    vo_kelp_SetDefaults();
    LoadFixUps();
    return;
  }

  long long id = 0;
  for (int k = 0; k < kSavedNameCodes && fields.Next(f); ++k) {
    name[k] = Parse(f);
    id = AddMod(id, name[k], m1);
  }
  if (fields.Next(f)) {
    vo_kelp_KELP_UserIDA = Parse(f);
    id = AddMod(id, vo_kelp_KELP_UserIDA, m1);
  }
  if (fields.Next(f)) {
    vo_kelp_KELP_UserIDB = Parse(f);
    id = AddMod(id, vo_kelp_KELP_UserIDB, m1);
  }
  if (fields.Next(f) && Parse(f) != static_cast<int>(id)) {
    vo_kelp_KELP_UserIDA = 0;
    vo_kelp_KELP_UserIDB = 0;
    vo_kelp_NewUser();
  } else if (vo_kelp_KELP_UserIDA == 0) {
    vo_kelp_NewUser();
  }
  LoadFixUps();

  // Entries whose field is missing keep their values but still enter the check, which
  // is only compared when the block's check field is there.
  long long t = 0;
  for (int i = 0; i < kSavedScores; ++i) {
    if (fields.Next(f)) scores[i] = Parse(f);
    t = AddMod(t, static_cast<long long>(i) + 1 + scores[i] + game, m2);
    if (i % kScoreBlock == kScoreBlock - 1 && fields.Next(f)) {
      if (Parse(f) != static_cast<int>(t)) {
        for (int k = i - (kScoreBlock - 1); k <= i; ++k) scores[k] = 0;
      }
      t = 0;
    }
  }
}
