// The asset table of the game as data: one row per file, in loading order. The font
// and the first logo come first so the loading screen can draw itself.
#include "game/assets.h"

#include <iterator>

namespace {
using K = AssetKind;
}  // namespace

// External linkage through the declaration in the header.
constexpr AssetRow kAssetTable[] = {
    //  step  kind          slot  name              frame w  frame h  frames
    {1, K::kFont, 99, "bandwidth", 0, 0, 0},              // all text
    {1, K::kSound, 96, nullptr, 0, 0, 0},                 // the jingle
    {2, K::kImage, 95, "KELPLogo", 32, 32, 1024},         // the loading logo cut into tiles
    {5, K::kPlaySound, 96, nullptr, 0, 0, 0},
    {30, K::kImage, 96, "KELPLogo", 1024, 1024, 1},       // the whole logo
    {30, K::kSound, 98, nullptr, 0, 0, 0},                // menu move
    {31, K::kImage, 70, "part-shapefull", 32, 32, 16},    // particles
    {31, K::kSound, 99, nullptr, 0, 0, 0},                // menu confirm
    {32, K::kImage, 71, "parts_shape", 32, 32, 16},
    {33, K::kImage, 72, "parts_smoke", 32, 32, 16},
    {34, K::kImage, 73, "parts_cluster", 32, 32, 16},
    {35, K::kImage, 74, "parts_stars", 32, 32, 16},       // stars
    {36, K::kImage, 80, "Buttons", 64, 64, 16},           // on-screen buttons
    {37, K::kImage, 90, "icons", 128, 128, 16},           // menu icons
    {38, K::kImage, 91, "circle", 256, 256, 4},
    {39, K::kImage, 69, "logo", 1024, 512, 1},            // the title logo
    {40, K::kImage, 68, "menu", 1024, 1024, 4},
    {41, K::kImage, 81, "options", 68, 68, 49},           // options screen
    {42, K::kImage, 82, "scoreboard", 256, 256, 1},       // score board
    {43, K::kImage, 1, "gfx0", 36, 36, 49},               // the sprite sheet, variants 0..3
    {44, K::kImage, 11, "gfx1", 36, 36, 49},
    {45, K::kImage, 21, "gfx2", 36, 36, 49},
    {46, K::kImage, 31, "gfx3", 36, 36, 49},
    {47, K::kImage, 5, "glitch0", 36, 36, 49},            // the glitch sheet, variants 0..3
    {48, K::kImage, 15, "glitch1", 36, 36, 49},
    {49, K::kImage, 25, "glitch2", 36, 36, 49},
    {50, K::kImage, 35, "glitch3", 36, 36, 49},
    {51, K::kSound, 1, nullptr, 0, 0, 0},                 // microgame sounds 1..13 (13: lost)
    {52, K::kSound, 2, nullptr, 0, 0, 0},
    {53, K::kSound, 3, nullptr, 0, 0, 0},
    {54, K::kSound, 4, nullptr, 0, 0, 0},
    {55, K::kSound, 5, nullptr, 0, 0, 0},
    {56, K::kSound, 6, nullptr, 0, 0, 0},
    {57, K::kSound, 7, nullptr, 0, 0, 0},
    {58, K::kSound, 8, nullptr, 0, 0, 0},
    {59, K::kSound, 9, nullptr, 0, 0, 0},
    {60, K::kSound, 10, nullptr, 0, 0, 0},
    {61, K::kSound, 11, nullptr, 0, 0, 0},
    {62, K::kSound, 12, nullptr, 0, 0, 0},
    {63, K::kSound, 13, nullptr, 0, 0, 0},
    {64, K::kSound, 95, nullptr, 0, 0, 0},                // microgame won
    {65, K::kTune, 0, kGameTune, 0, 0, 0},                // decoded a slice per later step
};

const int kAssetCount = static_cast<int>(std::size(kAssetTable));
