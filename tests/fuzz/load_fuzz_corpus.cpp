// Writes the seed corpus of the load fuzz target: real saves, made by vo_kelp_Save
// through the host's state file, of a first run, of a played game, of extreme values
// and of another game, plus a UTF-16 copy and a cut-short copy of the played one.
//   load_fuzz_corpus <seed directory> [<working corpus directory>]
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

#include "framework/globals.h"
#include "framework/save.h"
#include "framework/scores.h"
#include "framework/scramble.h"
#include "app/app.h"
#include "host/file.h"
#include "host/headless_game.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/support/file_bytes.h"

int voInit() { return 0; }
int voMain() { return 0; }

namespace {

namespace fs = std::filesystem;

// The windowless host with its state file wherever the next seed goes.
class CorpusHost : public VoHeadlessGame {
 public:
  std::string target;
  String PathToFilePath(const String& path) override {
    if (path == String(kStateFilePath)) return String(target.c_str());
    return VoHeadlessGame::PathToFilePath(path);
  }
};

using testfiles::ReadFile;
using testfiles::WriteFile;

void SaveAs(CorpusHost& host, const fs::path& path) {
  host.target = path.string();
  vo_kelp_Save();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <seed directory> [<working corpus directory>]\n", argv[0]);
    return 2;
  }
  const fs::path seeds = argv[1];
  fs::create_directories(seeds);
  if (argc > 2) fs::create_directories(argv[2]);

  CorpusHost host;
  fuzz::StopCalendar(host);  // the same seeds on every run
  vo_app_Init();
  vo_kelp_Init();
  vo_kelp_SetGameNumber(518);
  vo_kelp_SetKeyword(String("a keyword of the fuzz target"));

  vo_kelp__LoadText(String());  // a first run: defaults and a fresh identity
  SaveAs(host, seeds / "first-run");

  // A played game: a name, practice and game counters, tables of every type.
  const char* name = "PLAYER ONE";
  for (int k = 0; name[k]; ++k) vo_kelp_KELP_Username[k] = name[k] - 32;
  vo_kelp_KELP_Set[kSetFinishedGames] = 23;
  vo_kelp_KELP_Set[kSetPractice] = 9;
  for (int t = 1; t <= kScoreTypes; ++t) {
    for (int s = 0; s < 7; ++s) vo_kelp_FileScore(t, static_cast<float>(37 * t + 101 * s % 700), static_cast<float>(s));
  }
  SaveAs(host, seeds / "played");
  const std::string played = ReadFile(seeds / "played");

  std::mt19937 rng(1);
  std::uniform_int_distribution<int> any(INT32_MIN, INT32_MAX);
  for (int k = 0; k < kSavedSettings; ++k) vo_kelp_KELP_Set[k] = any(rng);
  for (int i = 0; i < kSavedScores; ++i) vo_kelp_KELP_Score[i] = any(rng);
  vo_kelp_KELP_UserIDB = any(rng);
  SaveAs(host, seeds / "extremes");

  vo_kelp_SetGameNumber(517);
  SaveAs(host, seeds / "other-game");
  vo_kelp_SetGameNumber(518);

  std::string utf16 = "\xff\xfe";
  for (char c : played) utf16 += std::string{c, '\0'};
  WriteFile(seeds / "played-utf16", utf16);
  WriteFile(seeds / "played-cut", played.substr(0, played.size() / 2));
  return 0;
}
