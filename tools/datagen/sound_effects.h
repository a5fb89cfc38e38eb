// The sound effects, synthesized and written as mono 16-bit WAV files at 44.1 kHz:
//   518/sfx/001  step left          518/sfx/008  bounce off the ceiling
//   518/sfx/002  step / move        518/sfx/009  shot, bounce landing
//   518/sfx/003  bonk (hit, catch)  518/sfx/010  explosion
//   518/sfx/004  jump               518/sfx/011  falling bomb whistle
//   518/sfx/005  enemy hit          518/sfx/012  glitch zap
//   518/sfx/006  pickup chime       518/sfx/013  stage lost
//   518/sfx/007  bounce off a wall
//   common/095   stage won          common/098   menu move
//   common/096   loading sting, game over        common/099   menu confirm
#pragma once

#include <string>
#include <vector>

namespace datagen {

struct SoundEffect {
  const char* path;  // relative to the data directory
  std::vector<float> samples;
};

std::vector<SoundEffect> MakeSoundEffects();
bool WriteSoundEffects(const std::string& dir);

}  // namespace datagen
