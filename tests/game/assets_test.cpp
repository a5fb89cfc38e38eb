// The asset table against the generated data: the real game, started on the windowless
// host with the data the build made beside this program, loads every picture, the font
// and every sound its table names, each cut into the frames the table gives it.
#include <gtest/gtest.h>
#include <stb_image.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "audio/sound.h"
#include "framework/globals.h"
#include "framework/sound.h"  // TuneFileName
#include "game/assets.h"
#include "graphics/image.h"
#include "host/audio_data.h"
#include "host/file.h"
#include "host/resource_path.h"  // vo_data_FixDataPath
#include "tests/game/game_driver.h"

namespace {

// Decodes a picture the way the windowed host does: the file's own channel count.
unsigned char* DecodePicture(VoGame& host, const String& path, int* width, int* height, int* depth) {
  VoFile file(host.OpenFile(path, String("rb")));
  if (!file) return nullptr;
  int w = 0, h = 0, channels = 0;
  unsigned char* data = stbi_load_from_file(file.get(), &w, &h, &channels, 0);
  if (!data) return nullptr;
  // The surface frees with free(): hand it a copy in malloc'd memory.
  const size_t bytes = static_cast<size_t>(w) * static_cast<size_t>(h) * static_cast<size_t>(channels);
  auto* copy = static_cast<unsigned char*>(std::malloc(bytes));
  if (copy) std::memcpy(copy, data, bytes);
  stbi_image_free(data);
  *width = w, *height = h, *depth = channels;
  return copy;
}

TEST(AssetTable, TheRealDataFillsEverySlotTheTableNames) {
  GameDriver g(false);
  g.host.dataBase = VoExecutableDir().ToUtf8();
  g.host.decodePicture = [&](const String& p, int* w, int* h, int* d) { return DecodePicture(g.host, p, w, h, d); };
  g.host.decodeSound = [&](const String& p, int* l, int* c, int* f, int* hz) {
    return VoDecodeAudioFile(g.host, p, l, c, f, hz);
  };
  g.Start();
  g.FixClock(5000);
  ASSERT_EQ(g.SkipLoading(), 361);
  ASSERT_NE(vo_audio_device, nullptr);

  // What the game must hold once loading is over, written out here rather than read
  // from the game's own table: a picture renamed in either place, or cut otherwise, fails.
  struct Picture {
    int slot;
    const char* file;
    int frameWidth, frameHeight, frames;
  } pictures[] = {
      {95, "KELPLogo", 32, 32, 1024},      {96, "KELPLogo", 1024, 1024, 1},  {70, "part-shapefull", 32, 32, 16},
      {71, "parts_shape", 32, 32, 16},     {72, "parts_smoke", 32, 32, 16}, {73, "parts_cluster", 32, 32, 16},
      {74, "parts_stars", 32, 32, 16},     {80, "Buttons", 64, 64, 16},     {90, "icons", 128, 128, 16},
      {91, "circle", 256, 256, 4},         {69, "logo", 1024, 512, 1},      {68, "menu", 1024, 1024, 4},
      {81, "options", 68, 68, 49},         {82, "scoreboard", 256, 256, 1}, {1, "gfx0", 36, 36, 49},
      {11, "gfx1", 36, 36, 49},            {21, "gfx2", 36, 36, 49},        {31, "gfx3", 36, 36, 49},
      {5, "glitch0", 36, 36, 49},          {15, "glitch1", 36, 36, 49},     {25, "glitch2", 36, 36, 49},
      {35, "glitch3", 36, 36, 49},
  };
  for (const Picture& p : pictures) {
    SCOPED_TRACE(std::string("image ") + std::to_string(p.slot) + " \"" + p.file + "\"");
    c_Image* image = vo_kelp_KELP_Img[p.slot];
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->m_frames.Length(), p.frames);
    EXPECT_EQ(image->m_width, p.frameWidth);
    EXPECT_EQ(image->m_height, p.frameHeight);
  }

  // The font in slot 99, its glyph frames all cut.
  c_Image* font = vo_kelp_KELP_Img[99];
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(vo_kelp_KELP_Font, 99);
  EXPECT_GT(font->m_frames.Length(), 0);
  EXPECT_EQ(font->m_frames.Length(), vo_kelp_KELP_ImgD[99]);

  // Sounds 1..13 (13 the loss), 95 (won), 96 (the jingle), 98 and 99 (menu move, confirm).
  for (int slot : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 95, 96, 98, 99}) {
    EXPECT_NE(vo_kelp_KELP_SFX[slot], nullptr) << "sound " << slot;
  }

  // Every row of the game's own table found its file too.
  for (int i = 0; i < kAssetCount; ++i) {
    const AssetRow& row = kAssetTable[i];
    bool filled = false;
    if (row.kind == AssetKind::kSound || row.kind == AssetKind::kPlaySound) {
      filled = vo_kelp_KELP_SFX[row.slot] != nullptr;
    } else if (row.kind == AssetKind::kTune) {
      filled = vo_audio_device->MusicPrepared(vo_data_FixDataPath(kelp::TuneFileName(vo_kelp_KELP_GameNum, String(row.name))));
    } else {
      filled = vo_kelp_KELP_Img[row.slot] != nullptr;
    }
    EXPECT_TRUE(filled) << "row " << i << ", slot " << row.slot;
  }
}

}  // namespace
