// The microgame dispatch table: id, instruction and method of every microgame.
#include "game/my_game.h"

// Each row stands at the index equal to its id, 0 to 14, and row 0 has an empty instruction. The
// bound counts row 0 too: one row too many fails to compile, while one too few leaves a zeroed
// last row.
const MicrogameRow kMicrogameTable[c_MyGame::kMicrogames + 1] = {
    //  id  instruction      method
    {0, "", &c_MyGame::p_Game_Skel},
    {1, "Go Home", &c_MyGame::p_Game_GoRight},
    {2, "Survive", &c_MyGame::p_Game_Rocket},
    {3, "Jump", &c_MyGame::p_Game_Hurdles},
    {4, "Pass 5", &c_MyGame::p_Game_Spike},
    {5, "Get Gems", &c_MyGame::p_Game_Gems},
    {6, "Catch", &c_MyGame::p_Game_MadBomber},
    {7, "Keep Up", &c_MyGame::p_Game_Juggler},
    {8, "Clear", &c_MyGame::p_Game_Hirise},
    {9, "Shoot", &c_MyGame::p_Game_Invade},
    {10, "Destroy", &c_MyGame::p_Game_Centipede},
    {11, "Clear All", &c_MyGame::p_Game_Path},
    {12, "Flap Across", &c_MyGame::p_Game_Balloon},
    {13, "Thrust", &c_MyGame::p_Game_Thrust},
    {14, "Find the Gem", &c_MyGame::p_Game_Hunt},
};
