// Writes the seed corpus of one fuzz target, all made by the project's own code: sounds
// synthesized by the data generator and written by its WAV and Ogg writers (and by the
// test fixtures' builders, for the layouts the generator never writes), pictures drawn
// on its canvas, real saves as text, and HTTP answers around them.
//   fuzz_seeds <target> <seed directory> [<working corpus directory>]
#include <stb_image_write.h>  // the other picture formats of a canvas

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "framework/globals.h"
#include "framework/save.h"
#include "framework/scramble.h"
#include "app/app.h"
#include "net/data_buffer.h"
#include "exchange/score_keyword.h"  // kDefaultScoreKeyword
#include "server/protocol.h"
#include "tests/audio/ogg_fixture.h"
#include "tests/audio/wav_fixture.h"
#include "tests/fuzz/fuzz_support.h"
#include "tools/datagen/canvas.h"
#include "tools/datagen/ogg_writer.h"
#include "tools/datagen/synth.h"
#include "tools/datagen/wav_writer.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;

fs::path g_dir;

void Write(const std::string& name, const std::string& bytes) {
  std::ofstream out(g_dir / name, std::ios::binary | std::ios::trunc);
  out << bytes;
}
void Write(const std::string& name, const Bytes& bytes) { Write(name, std::string(bytes.begin(), bytes.end())); }

// A short blip of the generator's synthesizer.
std::vector<float> Blip(datagen::Wave wave, float hz, float seconds) {
  datagen::Voice v;
  v.wave = wave;
  v.hz = hz;
  v.endHz = hz * 2;
  v.length = seconds;
  std::vector<float> s;
  datagen::RenderVoice(v, s);
  datagen::FinishSound(s, 0.8f, 0.002f, 0.01f);
  return s;
}

void WavSeeds() {
  datagen::WriteWav((g_dir / "square.wav").string(), Blip(datagen::Wave::kSquare, 660, 0.03f), 22050);
  datagen::WriteWav((g_dir / "noise.wav").string(), Blip(datagen::Wave::kNoise, 4000, 0.02f), 11025);
  wavfix::WavShape stereo;
  stereo.channels = 2;
  stereo.bits = 8;
  stereo.fmtExtra = 2;
  stereo.before.push_back(wavfix::Chunk{"LIST", wavfix::Ramp(13)});
  stereo.data = wavfix::Ramp(400);
  Write("stereo-8bit-list.wav", wavfix::Build(stereo));
}

void OggSeeds() {
  const std::vector<float> left = Blip(datagen::Wave::kTriangle, 330, 0.1f);
  const std::vector<float> right = Blip(datagen::Wave::kSaw, 440, 0.1f);
  datagen::WriteOggVorbis((g_dir / "tune.ogg").string(), left, right, 22050, "seed");
  Write("mono.ogg", oggfix::EncodeTone(1, 8000, 1500));
  Write("three-channels.ogg", oggfix::EncodeTone(3, 8000, 600));
}

void ImageSeeds() {
  datagen::Canvas strip(24, 8, datagen::kClear);
  for (int i = 0; i < 3; ++i) strip.FillRect(i * 8 + 1, 1, 6, 6, datagen::Rgba(uint8_t(80 * i), 200, 40, uint8_t(255 - 60 * i)));
  strip.WritePng((g_dir / "strip.png").string(), true);
  datagen::Canvas grid(16, 12, datagen::kBlack);
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 16; ++x) grid.Set(x, y, datagen::Rgba(uint8_t(x * 16), uint8_t(y * 20), uint8_t((x ^ y) * 8)));
  grid.WritePng((g_dir / "grid-rgb.png").string(), false);
  // The same pixels in the other formats the decoder reads, and as grey levels.
  std::vector<unsigned char> rgb, grey;
  for (const datagen::Rgba& p : grid.pixels()) {
    rgb.insert(rgb.end(), {p.r, p.g, p.b});
    grey.push_back(p.g);
  }
  stbi_write_bmp((g_dir / "grid.bmp").string().c_str(), 16, 12, 3, rgb.data());
  stbi_write_tga((g_dir / "grid.tga").string().c_str(), 16, 12, 3, rgb.data());
  stbi_write_jpg((g_dir / "grid.jpg").string().c_str(), 16, 12, 3, rgb.data(), 60);
  stbi_write_png((g_dir / "grey.png").string().c_str(), 16, 12, 1, grey.data(), 16);
}

// Real saves, made by the save code: a first run and a played game.
std::vector<std::string> Saves() {
  vo_kelp_Init();
  vo_kelp_SetGameNumber(518);
  vo_kelp_SetKeyword(String("a keyword of the fuzz target"));
  vo_kelp__LoadText(String());
  std::vector<std::string> saves{vo_kelp__SaveText().ToUtf8()};
  const char* name = "PLAYER ONE";
  for (int k = 0; name[k]; ++k) vo_kelp_KELP_Username[k] = name[k] - 32;
  for (int i = 0; i < 300; i += 7) vo_kelp_KELP_Score[i] = 1000 - 3 * i;
  saves.push_back(vo_kelp__SaveText().ToUtf8());
  return saves;
}

// The receive-size seed the HTTP target reads from the last four bytes.
std::string WithSplit(const std::string& response, uint32_t seed) {
  std::string out = response;
  for (int i = 0; i < 4; ++i) out += char(seed >> (8 * i));
  return out;
}

void HttpSeeds() {
  const std::string save = Saves()[1].substr(0, 1500);
  Write("ok", WithSplit("HTTP/1.0 200 OK\r\nServer: skarnel\r\nContent-Type: text/plain\r\n\r\n" + save, 7));
  Write("utf8-body", WithSplit("HTTP/1.1 200 OK\r\n\r\ncaf\xc3\xa9 \xe2\x82\xac |KELP_v2.0|", 12345));
  Write("not-found", WithSplit("HTTP/1.0 404 Not Found\nContent-Length: 9\n\nno scores", 99));
  Write("no-reason", WithSplit("HTTP/1.0 200\r\n\r\nbody", 3));
  Write("head-only", WithSplit("HTTP/1.0 500 Internal Server Error\r\nX: y\r\n\r\n", 0));
  Write("not-http", WithSplit("SSH-2.0-x\r\n\r\n", 5));
}

void UrlSeeds() {
  const char* urls[] = {
      "srv:8080/a/b?x=1#top", "srv", "user:secret@srv/p", "user@srv/p", "srv/p#a?b", "srv/x.php?a=1",
      "http://scores.example:80/submit.php?game=518&name=PLAYER%20ONE&score=1234#end",
      "caf\xc3\xa9.srv:/p:q", "://", "?#"};
  int i = 0;
  for (const char* u : urls) Write("url" + std::to_string(i++), std::string(u));
}

std::string Utf16(const std::string& text, bool bigEndian) {
  std::string out = bigEndian ? "\xfe\xff" : "\xff\xfe";
  for (char c : text) out += bigEndian ? std::string{'\0', c} : std::string{c, '\0'};
  return out;
}

void StringSeeds() {
  const std::vector<std::string> saves = Saves();
  Write("first-run", saves[0]);
  Write("played", saves[1]);
  Write("played-utf16le", Utf16(saves[1].substr(0, 600), false));
  Write("played-utf16be", Utf16(saves[1].substr(0, 600), true));
  Write("bom", "\xef\xbb\xbf" "caf\xc3\xa9 \xe2\x82\xac");
  Write("latin1", "A\xe9" "B 42");
  Write("numbers", " \t-2147483648 2147483647x 1e9 .5");
}

void DataBufferSeeds() {
  const std::vector<std::string> saves = Saves();
  // Text as the buffers hold it, written by PokeString, with the range bytes after it.
  const String texts[] = {String(u"caf\u00e9 \u20ac KELP_v2.0|\u00ff|"), String(saves[0].substr(0, 800).c_str())};
  int i = 0;
  for (const String& t : texts) {
    auto* b = (new c_DataBuffer)->m_new(t.Length() * 3);
    const int n = b->p_PokeString(0, t, String("utf8"));
    std::string bytes(reinterpret_cast<const char*>(b->m_data), size_t(n));
    Write("utf8-" + std::to_string(i), bytes + std::string("\x00\x00\x00\x00\x7f\xff\xff\xff", 8));
    Write("ascii-" + std::to_string(i++), bytes.substr(0, bytes.size() / 2) + "\xc3");
  }
}

// Submissions as the game would send them: a new player, a played set of scores with
// the largest numbers, and a name full of characters the escape turns into tokens.
std::vector<scores::Submission> Submissions() {
  std::vector<scores::Submission> out(3);
  out[0].identity = "20261216000000001";
  out[0].name = "Enter Name   ";
  out[1].identity = "20240229123456789";
  out[1].name = "PLAYER ONE   ";
  out[1].version = 3;
  for (int t = 0; t < scores::kGameTypes; ++t) out[1].scores[t] = {1000 + 37 * t, t % 3 == 0 ? scores::kMaxValue : t};
  out[2].identity = "20301231999999999";
  out[2].name = "&{}<a b>?%+$,";
  out[2].scores[0] = {5, 1};
  for (scores::Submission& s : out) s.game = scores::kGameNumber;
  return out;
}

// The answers the server writes for boards holding those players.
void OnlineAnswerSeeds() {
  int i = 0;
  scores::Boards boards;
  for (const scores::Submission& s : Submissions()) {
    for (int t = 0; t < scores::kGameTypes; ++t) {
      boards[t].players += 1;
      boards[t].top.push_back({s.name, s.scores[t].score, s.scores[t].second, s.identity});
    }
    Write("answer-" + std::to_string(i++), scores::FormatAnswer(boards));
  }
  Write("empty-board", scores::FormatAnswer(scores::Boards{}));
  Write("short", "OnlineScores{1{Ann{50{0{2{Bob");
  Write("rejected", "rejected: not a submission\n");
}

// Request targets as the game sends them, and a few the route refuses.
void ScoreRequestSeeds() {
  const ScrambleSteps steps = scores::StepsFor(kDefaultScoreKeyword, scores::kGameNumber);
  int i = 0;
  std::string first;
  for (const scores::Submission& s : Submissions()) {
    const std::string score = scores::Escape(scores::Scramble(steps, scores::BuildPayload(s)));
    if (first.empty()) first = score;
    Write("submit-" + std::to_string(i++), "/Scores.php?Game=0518&Score=" + score);
  }
  Write("score-first", "/Scores.php?Score=" + first + "&Game=0518");
  Write("game-twice", "/Scores.php?Game=0518&Game=0518&Score=" + first);
  Write("other-game", "/Scores.php?Game=0519&Score=" + first);
  Write("plain-payload", "/Scores.php?Game=0518&Score=" + scores::BuildPayload(Submissions()[1]));
}

struct Target {
  const char* name;
  void (*write)();
};

constexpr Target kTargets[] = {
    {"wav", WavSeeds},       {"ogg", OggSeeds},       {"image", ImageSeeds},
    {"http", HttpSeeds},     {"url", UrlSeeds},       {"string", StringSeeds},
    {"data_buffer", DataBufferSeeds}, {"online_answer", OnlineAnswerSeeds},
    {"score_request", ScoreRequestSeeds},
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s <target> <seed directory> [<working corpus directory>]\n", argv[0]);
    return 2;
  }
  fuzz::Host();
  for (const Target& t : kTargets) {
    if (std::strcmp(t.name, argv[1]) != 0) continue;
    g_dir = argv[2];
    fs::create_directories(g_dir);
    if (argc > 3) fs::create_directories(argv[3]);
    t.write();
    return 0;
  }
  std::fprintf(stderr, "fuzz_seeds: no target named %s\n", argv[1]);
  return 2;
}
