// The particle system: fixed 10-float records in vo_kelp_part that the game fills
// directly (or through vo_kelp_Gimme); the framework moves, fades, draws and frees them
// once per update. Nothing here allocates.
#pragma once

// Elements of one particle record.
inline constexpr int kPartType = 0;   // 0 = free
inline constexpr int kPartX = 1;      // world units; drawn at x - scrx, y - scry
inline constexpr int kPartY = 2;
inline constexpr int kPartVX = 3;     // per update
inline constexpr int kPartVY = 4;
inline constexpr int kPartRot = 5;    // degrees
inline constexpr int kPartSpin = 6;   // degrees per update
inline constexpr int kPartLife = 7;   // 1 fresh .. 0 gone; also the alpha
inline constexpr int kPartExtra = 8;  // type 3: floor y; type 10: the number shown
inline constexpr int kPartColour = 9; // palette number 1..9, anything else grey
inline constexpr int kPartFloats = 10;

inline constexpr int kPartRecords = 251;      // records 0..250 are processed
inline constexpr int kPartClearFloats = 2501;  // vo_kelp_ResetParticles clears 0..2500
inline constexpr int kPartRing = 250;          // vo_kelp_Gimme cycles through records 1..249, 0
inline constexpr float kPartCullMargin = 128;  // freed beyond this far outside the screen

// Particle types with their own motion; any other non-zero type flies straight.
inline constexpr int kPartPuff = 1;       // rising puff, grows as it fades
inline constexpr int kPartSpark = 2;      // falling spark
inline constexpr int kPartBounce = 3;     // spark bouncing on the floor in element 8
inline constexpr int kPartShard = 4;
inline constexpr int kPartBurst = 5;      // slowing burst
inline constexpr int kPartScore = 10;     // a rising number
inline constexpr int kPartSlowPuff = 11;  // slower, longer-lived puff

inline constexpr int kGimmePlayers = 7;   // players 1..7 are credited
inline constexpr int kPlrScore = 50;      // elements of a 100-float player record
inline constexpr int kPlrAwards = 52;
inline constexpr int kPlrFloats = 100;

// Moves, draws (queues) and ages every live particle. Run by vo_kelp_Buffer.
void vo_kelp_DoParticles();
void vo_kelp_ResetParticles();  // frees every particle
// A score number rising from (x, y), unless x is -3717; players 1..7 also get the points
// added to their score (player record element 50) and one award counted (element 52).
void vo_kelp_Gimme(float points, float x, float y, int player);
