// The names of the 17 boards as the game's menu writes them: the three difficulties,
// then the fourteen microgames by their instructions (game types 4 to 17).
#pragma once

#include <array>
#include <string_view>

#include "server/protocol.h"

namespace scores {

inline constexpr std::array<std::string_view, kGameTypes> kBoardNames{{
    "Ea5y",
    "N0rma1",
    "Har&&&&*$",
    "Go Home",
    "Survive",
    "Jump",
    "Pass 5",
    "Get Gems",
    "Catch",
    "Keep Up",
    "Clear",
    "Shoot",
    "Destroy",
    "Clear All",
    "Flap Across",
    "Thrust",
    "Find the Gem",
}};

}  // namespace scores
