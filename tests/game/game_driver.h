// GameDriver: runs the real game object on the windowless host, update by update, with
// a clock the test holds still or moves by hand and controls scripted as key and
// pointer events. No window: pictures and sounds are not loaded (their slots stay
// empty), text is still laid out glyph by glyph into the draw queue, where the test can
// read it back. One driver per test; creating it resets every module's globals.
//
//   GameDriver game;                  // c_MyGame created, start event sent (p_OnCreate)
//   game.FixClock(5000);              // every update sees 5000 ms until FreeClock()
//   game.SkipLoading();               // the 361 loading updates
//   game.Hold(VoKey::Right);          // key down, as the window would send it
//   game.Update(8);                   // eight updates
//   game.Release(VoKey::Right);
//   game.Plr(c_MyGame::kSlotTimer);   // the game's working record
//   game.FrameText();                 // every glyph of the last frame, in queue order
//
// Each driver has a state file of its own (host.StatePath()), so no test sees another's
// save; a test restarts a game by writing the file of the next driver (made with start
// false) before its start.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "framework/controls.h"  // control numbers, kMethodKeyboard ...
#include "framework/globals.h"
#include "game/my_game.h"
#include "host/audio_data.h"  // VoAudioStream
#include "host/file.h"  // kStateFilePath
#include "host/headless_game.h"
#include "host/key_codes.h"
#include "host/resource_path.h"  // VoMapResourcePath
#include "audio/sound.h"  // vo_audio_device
#include "tests/support/audio_device.h"

// The windowless host with "./.lumostate" moved to a file of its own in /tmp, named
// after the process and the driver. Nothing is made until the game saves (a test
// program that ends through exit leaves nothing behind); the file goes with the host.
class GameDriverHost : public VoHeadlessGame {
 public:
  GameDriverHost(int width, int height)
      : VoHeadlessGame(width, height),
        path_("/tmp/skarnel-game-" + std::to_string(getpid()) + "-" + std::to_string(next_++) + ".lumostate") {
    std::remove(path_.c_str());  // a leftover of an earlier process with this number
  }
  ~GameDriverHost() override { std::remove(path_.c_str()); }
  const std::string& StatePath() const { return path_; }
  String PathToFilePath(const String& path) override {
    if (path == String(kStateFilePath)) return String(path_.c_str());
    if (!dataBase.empty()) return VoMapResourcePath(path, String::FromUtf8(dataBase), String::FromUtf8(dataBase + "/internal"));
    return VoHeadlessGame::PathToFilePath(path);
  }

  // For a test that loads the real data: the directory "lumo://" paths are mapped under
  // (its "data" folder is the data), and the decoders for pictures and sounds. Left
  // unset, nothing is found and every picture and sound slot stays empty.
  std::string dataBase;
  std::function<unsigned char*(const String& path, int* width, int* height, int* depth)> decodePicture;
  std::function<unsigned char*(const String& path, int* length, int* channels, int* format, int* hertz)> decodeSound;
  unsigned char* LoadImageData(const String& path, int* width, int* height, int* depth) override {
    return decodePicture ? decodePicture(path, width, height, depth) : nullptr;
  }
  unsigned char* LoadAudioData(const String& path, int* length, int* channels, int* format, int* hertz) override {
    return decodeSound ? decodeSound(path, length, channels, format, hertz) : nullptr;
  }
  // With a sound decoder, a tune is also opened for decoding ahead of time, as the
  // windowed host opens it.
  std::unique_ptr<VoAudioStream> OpenAudioStream(const String& path) override {
    return decodeSound ? VoAudioStream::Open(*this, path) : nullptr;
  }

 private:
  static inline int next_ = 0;
  std::string path_;
};

class GameDriver {
 public:
  static constexpr int kWidth = 800;  // device size: one virtual unit per pixel
  static constexpr int kHeight = 600;

  // `start` false leaves the start event (and p_OnCreate) to the test.
  explicit GameDriver(bool start = true) {
    setenv("ALSOFT_DRIVERS", "null", 1);  // OpenAL Soft without a sound card
    vo_mygame_InitModules();              // needs the host: vo_app__game is taken from it
    game = new c_MyGame();
    game->m_new();
    if (start) Start();
  }
  // Each game made its own audio device; closing it keeps devices and their mixer
  // threads from piling up over a program that plays many games.
  ~GameDriver() { CloseAudioDevice(vo_audio_device); }
  GameDriver(const GameDriver&) = delete;
  GameDriver& operator=(const GameDriver&) = delete;

  void Start() {
    ApplyClock();
    host.Start();
  }

  // ---- clock ----
  // From now on the clock reads exactly `ms` milliseconds, in every following update too.
  void FixClock(int ms) {
    fixed_ = true;
    fixedMs_ = ms;
    ApplyClock();
  }
  // The clock runs on from wherever it stands, one update period per update.
  void FreeClock() { fixed_ = false; }
  int Millisecs() const { return static_cast<int>(host.Time() * 1000.0); }

  // ---- updates ----
  void Update(int count = 1) {
    for (int i = 0; i < count; ++i) {
      ApplyClock();
      host.Step();
    }
  }
  // Runs updates until the loading screen has finished (at most `limit` updates).
  // Returns the number of updates it took.
  int SkipLoading(int limit = 1000) {
    int n = 0;
    while (vo_kelp_KELP_Loader != 0 && n < limit) {
      Update();
      ++n;
    }
    return n;
  }
  // Runs updates while `more` is true (at most `limit`); returns how many ran.
  template <class Pred>
  int UpdateWhile(Pred more, int limit = 100000) {
    int n = 0;
    while (more() && n < limit) {
      Update();
      ++n;
    }
    return n;
  }

  // ---- controls: events sent between updates, as the window callbacks send them ----
  void Hold(int key) { host.KeyDown(key); }
  void Release(int key) { host.KeyUp(key); }
  // Key down for one update, then released before the next.
  void Tap(int key) {
    Hold(key);
    Update();
    Release(key);
  }
  void Tap(std::initializer_list<int> keys) {
    for (int k : keys) Tap(k);
  }
  // Pointer in virtual units (the same as device pixels at this size).
  void PointerDown(float x, float y) {
    host.MouseMove(x, y);
    host.MouseDown(0, x, y);
  }
  void PointerUp(float x, float y) { host.MouseUp(0, x, y); }
  void Click(float x, float y) {
    PointerDown(x, y);
    Update();
    PointerUp(x, y);
  }

  // ---- state ----
  float Plr(int slot) const { return vo_kelp_plr[slot]; }
  void SetPlr(int slot, float v) { vo_kelp_plr[slot] = v; }
  int MenuPos(int slot) const { return vo_kelp_KELP_MenuPos[slot]; }
  int Mode() const { return vo_kelp_KELP_GameMode; }

  // The last frame as replayed by the next render: records 0 .. vo_kelp_Bufferup - 1.
  struct Record {
    const float* f;
    int command() const { return static_cast<int>(f[kRecCommand]); }
    int slot() const { return static_cast<int>(f[kRecSlot]); }
    float x() const { return f[kRecX]; }
    float y() const { return f[kRecY]; }
    int frame() const { return static_cast<int>(f[kRecFrame]); }
  };
  std::vector<Record> Frame() const {
    std::vector<Record> out;
    const int n = vo_kelp_Bufferup < kReplayMax ? vo_kelp_Bufferup : kReplayMax;
    for (int i = 0; i < n; ++i) out.push_back(Record{&vo_kelp_KELP_Buffer[i * kRecordFloats]});
    return out;
  }
  // Every glyph of the font slot in the last frame, in queue order, as characters.
  // Spaces are not drawn, so they do not appear: "GOTO 10" reads "GOTO10".
  std::string FrameText() const {
    std::string s;
    for (const Record& r : Frame()) {
      if (r.command() == kCmdImage && r.slot() == c_MyGame::kFont) s += static_cast<char>(r.frame() + 32);
    }
    return s;
  }
  static std::string WithoutSpaces(std::string s) {
    std::string out;
    for (char c : s) {
      if (c != ' ') out += c;
    }
    return out;
  }
  bool FrameShows(const std::string& text) const {
    return FrameText().find(WithoutSpaces(text)) != std::string::npos;
  }

  GameDriverHost host{kWidth, kHeight};  // constructed first: it becomes VoGame::_game
  c_MyGame* game = nullptr;              // reachable from vo_app__app

 private:
  void ApplyClock() {
    // A quarter millisecond in, so that the host's truncation gives back exactly fixedMs_.
    if (fixed_) host.SetTime((static_cast<double>(fixedMs_) + 0.25) / 1000.0);
  }
  bool fixed_ = false;
  int fixedMs_ = 0;
};

// From the loading screen to the difficulty page, its practice row of "Go Home" (the
// fourth row; the list opens on the second) chosen, and 30 updates for its boards.
inline void OpenGoHomePractice(GameDriver& g) {
  g.SkipLoading();
  g.Tap(VoKey::Enter);
  g.Update();
  g.Tap(VoKey::Down);
  g.Update();
  g.Tap(VoKey::Down);
  g.Update(30);
}
