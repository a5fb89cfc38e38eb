// The framework's seeded random functions over the runtime generator (vo_random_Seed):
// reseeding, optionally from the clock, and uniform integers between two bounds.
#pragma once

// Stores the seed in vo_kelp_KELP_Seed (-37171650 means the clock in ms, which is then
// stored) and sets the generator to the seed advanced 21 steps.
void vo_kelp_SeedRnd(int seed);
// floor(low + r * (high + 0.99 - low)) for the next draw r: uniform over low..high
// inclusive for integer bounds.
int vo_kelp_Rand(float low, float high);
