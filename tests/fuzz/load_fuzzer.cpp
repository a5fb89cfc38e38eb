// libFuzzer target for the save loader. Any bytes are decoded as the host decodes the
// state file and loaded; whatever the loader keeps must then come through a save and a
// second load unchanged (a load of a save is the identity), and nothing may crash or
// read out of bounds on the way.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "framework/globals.h"
#include "framework/save.h"
#include "framework/scramble.h"
#include "app/app.h"
#include "host/headless_game.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

VoHeadlessGame& Host() {
  static VoHeadlessGame* host = [] {
    auto* h = new VoHeadlessGame();  // becomes VoGame::_game; lives for the whole run
    fuzz::StopCalendar(*h);
    vo_app_Init();
    vo_kelp_Init();
    vo_kelp_SetGameNumber(518);
    vo_kelp_SetKeyword(String("a keyword of the fuzz target"));
    return h;
  }();
  return *host;
}

// The bytes as the state file's text: UTF-16 with a byte-order mark, UTF-8, or 8-bit.
String Decode(const uint8_t* data, size_t size) {
  if (size == 0) return String();
  FILE* f = fmemopen(const_cast<uint8_t*>(data), size, "rb");
  if (!f) std::abort();
  String text = String::Load(f);
  std::fclose(f);
  return text;
}

}  // namespace

// Everything a save holds, as plain ints.
std::vector<int> Persisted() {
  std::vector<int> v(vo_kelp_KELP_Set.begin(), vo_kelp_KELP_Set.begin() + kSavedSettings);
  v.insert(v.end(), vo_kelp_KELP_Username.begin(), vo_kelp_KELP_Username.end());
  v.push_back(vo_kelp_KELP_UserIDA);
  v.push_back(vo_kelp_KELP_UserIDB);
  v.insert(v.end(), vo_kelp_KELP_Score.begin(), vo_kelp_KELP_Score.end());
  return v;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  VoHeadlessGame& host = Host();
  vo_kelp__LoadText(Decode(data, size));
  vo_kelp_KELP_Set[kSetGameNumber] = vo_kelp_KELP_GameNum;  // as vo_kelp_Save stamps it
  const std::vector<int> loaded = Persisted();
  vo_kelp__LoadText(vo_kelp__SaveText());
  if (Persisted() != loaded) {
    std::fprintf(stderr, "load fuzz: loading a save changed what it holds\n");
    std::abort();
  }
  host.gc_collect();  // one collection step, as after every host event
  return 0;
}
