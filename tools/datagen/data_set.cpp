// The data set as a table: file name -> generator. The folder "518" is the game's own
// (its game number), "common" holds the framework's shared files, and the built-in
// font lies at the top. Sounds and the tune are added by their own modules.
#include "tools/datagen/data_set.h"

#include <cstdio>
#include <filesystem>
#include <functional>

#include "tools/datagen/corruption.h"
#include "tools/datagen/font_sheets.h"
#include "tools/datagen/framework_art.h"
#include "tools/datagen/sound_effects.h"
#include "tools/datagen/sprites.h"
#include "tools/datagen/tune.h"

namespace datagen {

namespace {

// Ties each picture's relative path to a function that makes it and a flag for its alpha channel.
// WriteDataSet creates the folders first, then walks a table of these entries, generating and
// writing one picture at a time, and finally hands over to the sound and tune writers. The first
// failure ends the run with false and leaves the files already written in place. The sprite sheet
// is made once up front, and the entries for its variants and the glitch sheets draw on it.
struct PictureFile {
  const char* path;
  std::function<Canvas()> make;
  bool alpha;  // false for pictures that are opaque everywhere
};

}  // namespace

bool WriteDataSet(const std::string& dir) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // Creating 518/sfx also creates 518 and dir itself. A folder that already exists makes the call
  // return false without an error, so the test looks at ec alone.
  for (const char* sub : {"518/sfx", "common"})
    if (fs::create_directories(fs::path(dir) / sub, ec); ec) {
      std::fprintf(stderr, "skarnel-datagen: cannot create %s/%s: %s\n", dir.c_str(), sub, ec.message().c_str());
      return false;
    }

  const Sheet sprites = MakeSpriteSheet();
  // Variant 0 is the clean sheet itself. The lambda returns a Canvas by value, so the picture
  // outlives the temporary sheet it comes from.
  auto spriteVariant = [&](int v) { return v ? CorruptSpriteSheet(sprites, v).canvas() : sprites.canvas(); };
  auto glitch = [&](int v) { return MakeGlitchSheet(sprites, v).canvas(); };

  // Nothing is drawn while the table is built; the makers run in the loop below. Some capture
  // sprites and the two lambdas by reference, so the table must not outlive this function.
  const PictureFile pictures[] = {
      {"vela_font.png", MakeBuiltinFont, true},
      {"common/bandwidth.png", [] { return MakeTextFont().canvas(); }, true},
      {"common/KELPLogo.png", MakeFrameworkLogo, true},
      {"common/part-shapefull.png", [] { return MakeParticleSheet(ParticleKind::kFilled).canvas(); }, true},
      {"common/parts_shape.png", [] { return MakeParticleSheet(ParticleKind::kOutline).canvas(); }, true},
      {"common/parts_smoke.png", [] { return MakeParticleSheet(ParticleKind::kSmoke).canvas(); }, true},
      {"common/parts_cluster.png", [] { return MakeParticleSheet(ParticleKind::kCluster).canvas(); }, true},
      {"common/parts_stars.png", [] { return MakeParticleSheet(ParticleKind::kStars).canvas(); }, true},
      {"common/Buttons.png", [] { return MakeButtonSheet().canvas(); }, true},
      {"common/icons.png", [] { return MakeIconSheet().canvas(); }, true},
      {"common/circle.png", [] { return MakeRingSheet().canvas(); }, true},
      {"common/options.png", [] { return MakeOptionsSheet().canvas(); }, true},
      {"common/scoreboard.png", MakeScoreboard, true},
      {"518/logo.png", MakeTitleLogo, true},
      {"518/menu.png", [] { return MakeMenuBackdrops().canvas(); }, false},
      {"518/gfx0.png", [&] { return spriteVariant(0); }, true},
      {"518/gfx1.png", [&] { return spriteVariant(1); }, true},
      {"518/gfx2.png", [&] { return spriteVariant(2); }, true},
      {"518/gfx3.png", [&] { return spriteVariant(3); }, true},
      {"518/glitch0.png", [&] { return glitch(0); }, true},
      {"518/glitch1.png", [&] { return glitch(1); }, true},
      {"518/glitch2.png", [&] { return glitch(2); }, true},
      {"518/glitch3.png", [&] { return glitch(3); }, true},
  };
  for (const PictureFile& p : pictures) {
    const std::string path = (fs::path(dir) / p.path).string();
    // The canvas is a temporary, released before the next picture is made, so the large ones never
    // pile up in memory.
    if (!p.make().WritePng(path, p.alpha)) {
      std::fprintf(stderr, "skarnel-datagen: cannot write %s\n", path.c_str());
      return false;
    }
  }
  // The tune is attempted only once the sound effects have succeeded.
  return WriteSoundEffects(dir) && WriteTune(dir);
}

}  // namespace datagen
