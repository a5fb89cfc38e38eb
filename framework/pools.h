// The shared work pools of the microgames: the play-field grid, the player records and
// the object records (layouts are each game's own), with their resets and a free-slot
// search. Particles and stars have their own files.
#pragma once

inline constexpr int kGridResetFloats = 5000000;  // vo_kelp_ResetGrid clears 0..4999999
inline constexpr int kObjResetFloats = 5100;      // vo_kelp_ResetObjs clears 0..5099
inline constexpr int kObjFloats = 10;             // vo_kelp_FreeObj counts in 10-float records

void vo_kelp_ResetGrid();
void vo_kelp_ResetPlrs();  // all 1024 floats of vo_kelp_plr
void vo_kelp_ResetObjs();
// Runs the resets whose argument is 1, then always frees the particles, scatters the
// stars and clears the game-over flag and reason.
void vo_kelp_FlushGame(int grid, int players, int objects);
// The element index (10 * i) of the first object i in 0..count whose element
// stride * i is 0; -1 when count < 0 or none is free.
int vo_kelp_FreeObj(int count, int stride);
