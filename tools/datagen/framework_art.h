// The framework's shared pictures (the "common" folder) and the game's title pictures.
// Each function returns the whole picture as written to its file; frame layouts:
//   particle sheets   16 frames of 32 × 32, 4 × 4 grid (128 × 128)
//   Buttons           16 frames of 64 × 64, 4 × 4 grid (256 × 256)
//   icons             16 frames of 128 × 128, 4 × 4 grid (512 × 512)
//   circle            4 frames of 256 × 256, 2 × 2 grid (512 × 512)
//   options           49 frames of 68 × 68, 7 × 7 grid (476 × 476)
//   scoreboard        one 256 × 256 picture
//   KELPLogo          one 1024 × 1024 picture, also read as 32 × 32 tiles of 32 × 32
//   logo              one 1024 × 512 picture
//   menu              4 frames of 1024 × 1024, 2 × 2 grid (2048 × 2048)
#pragma once

#include "tools/datagen/sheet.h"

namespace datagen {

enum class ParticleKind { kFilled, kOutline, kSmoke, kCluster, kStars };
Sheet MakeParticleSheet(ParticleKind kind);

Sheet MakeButtonSheet();
Sheet MakeIconSheet();
Sheet MakeRingSheet();
Sheet MakeOptionsSheet();
Canvas MakeScoreboard();

Canvas MakeFrameworkLogo();
Canvas MakeTitleLogo();
Sheet MakeMenuBackdrops();

}  // namespace datagen
