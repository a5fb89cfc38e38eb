// Resets of the work pools and the free-object search. The pools are allocated once
// by vo_kelp_Init and only ever cleared in place.
#include "framework/pools.h"

#include "framework/globals.h"
#include "framework/particles.h"  // vo_kelp_ResetParticles
#include "framework/stars.h"      // vo_kelp_ResetStars

namespace {

void ClearFirst(Array<float>& pool, int count) { ClearElements(pool, count); }

}  // namespace

void vo_kelp_ResetGrid() { ClearFirst(vo_kelp_grid, kGridResetFloats); }
void vo_kelp_ResetPlrs() { ClearFirst(vo_kelp_plr, vo_kelp_plr.Length()); }
void vo_kelp_ResetObjs() { ClearFirst(vo_kelp_obj, kObjResetFloats); }

void vo_kelp_FlushGame(int grid, int players, int objects) {
    if (grid == 1) vo_kelp_ResetGrid();
    if (players == 1) vo_kelp_ResetPlrs();
    if (objects == 1) vo_kelp_ResetObjs();
    vo_kelp_ResetParticles();
    vo_kelp_ResetStars();
    vo_kelp_KELP_EndofGame = 0;
    vo_kelp_KELP_EndReason = 0;
}

int vo_kelp_FreeObj(int count, int stride) {
    if (count < 0) return -1;
    const long long length = vo_kelp_obj.Length();
    for (int i = 0; i <= count; ++i) {
        const long long e = static_cast<long long>(stride) * i;
        if (e < 0 || e >= length) break;  // past the pool: nothing further can be free
        if (vo_kelp_obj[static_cast<int>(e)] == 0) return kObjFloats * i;
    }
    return -1;
}
