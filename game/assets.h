// The game's asset table: every picture, the font and every sound, with the loading
// step at which the loading screen fetches it. Loading itself is game/load_screen.cpp.
#pragma once

// kTune starts decoding a tune ahead of time; every later loading step decodes a slice
// of it, so the update that starts the game only attaches the finished sample.
enum class AssetKind { kFont, kImage, kSound, kPlaySound, kTune };

struct AssetRow {
  int step;          // vo_kelp_KELP_Loader value of the update that handles it
  AssetKind kind;
  int slot;          // image, font or sound slot (a sound slot also names its file)
  const char* name;  // picture file name without ".png", tune name; unused for sounds
  int frameWidth;
  int frameHeight;
  int frames;
};

extern const AssetRow kAssetTable[];
extern const int kAssetCount;

inline constexpr int kLoadSteps = 360;  // steps 1..360 run; the update after ends loading

inline constexpr const char* kGameTune = "Glitch";  // the music of a running game
