// Particles: the per-type look (image slot, size, fade rate) as a table, the per-type
// motion, and the update that moves, queues and frees them. The game spawns particles
// by writing records into vo_kelp_part; this file never allocates.
#include "framework/particles.h"

#include <cmath>

#include "runtime/convert.h"
#include "framework/draw.h"      // vo_kelp_Ink, vo_kelp_SetSize, vo_kelp_DrawImg
#include "framework/screen.h"    // vo_kelp_ResetDraw
#include "framework/globals.h"
#include "framework/text.h"      // vo_kelp_Text
#include "app/app.h"            // vo_app_Millisecs
#include "runtime/math.h"
#include "runtime/random.h"

namespace {

// How a type looks and how fast it fades. size = sizeBase + sizeByLife * life.
struct PartLook {
    int type;
    int slot;          // image slot of its 16 frames
    float sizeBase;
    float sizeByLife;
    float lifeLoss;    // per update; life starts at 1
};

constexpr PartLook kDefaultLook = {0, 70, 1.0f, 0.0f, 0.02f};

constexpr PartLook kLooks[] = {
    {kPartPuff, 72, 5.0f, -4.0f, 0.02f},      // 1 -> 5 as it fades, ~50 updates
    {kPartSlowPuff, 72, 5.0f, -4.0f, 0.01f},  // the same over ~100 updates
    {kPartSpark, 70, 0.3f, 0.0f, 0.02f},
    {kPartBounce, 70, 0.3f, 0.0f, 0.02f},
    {kPartShard, 71, 0.3f, 0.0f, 0.015f},
    {kPartBurst, 71, 0.5f, 0.0f, 0.015f},
    {kPartScore, 70, 0.3f, 0.0f, 0.02f},  // drawn as text; the slot is unused
};

const PartLook& LookOf(int type) {
    for (const PartLook& look : kLooks) {
        if (look.type == type) return look;
    }
    return kDefaultLook;
}

constexpr float kScoreRiseStep = 0.02f;  // a score number accelerates upwards ...
constexpr float kScoreRiseMax = -0.35f;  // ... up to this speed
constexpr int kScoreColour = 3;          // yellow
constexpr int kPartFrames = 16;

// The sideways wobble of a rising puff: a slow sine of the clock, phase-shifted per record.
float PuffWobble(int record) {
    const int phase = vo_app_Millisecs() / 24 + 35 * record;
    return vo_math_Sin(static_cast<float>(phase)) * 0.3f;
}

// Type-specific motion applied after the straight step.
void Move(float* p, int type, int record) {
    switch (type) {
        case kPartPuff:
        case kPartSlowPuff: {
            const float r = vo_random_Rnd();
            const float r2 = vo_random_Rnd();
            p[kPartVY] -= type == kPartPuff ? r * 0.075f + 0.025f : r * 0.0375f + 0.0125f;
            p[kPartVX] *= r2 * 0.03f + 0.95f;
            p[kPartX] += PuffWobble(record);
            break;
        }
        case kPartSpark: {
            const float r = vo_random_Rnd();
            const float r2 = vo_random_Rnd();
            p[kPartVY] += r * 0.15f + 0.1f;
            p[kPartVX] *= r2 * 0.03f + 0.95f;
            break;
        }
        case kPartBounce: {
            const float r = vo_random_Rnd();
            p[kPartVY] += r * 0.15f + 0.15f;
            if (p[kPartY] > p[kPartExtra]) p[kPartVY] = -(r * 1.5f + 2.5f);
            p[kPartVX] *= r * 0.014f + 0.985f;
            break;
        }
        case kPartBurst: {
            const float r = vo_random_Rnd();
            const float r2 = vo_random_Rnd();
            p[kPartVX] *= r * 0.04f + 0.92f;
            p[kPartVY] *= r2 * 0.04f + 0.92f;
            break;
        }
        case kPartScore:
            p[kPartVY] -= kScoreRiseStep;
            if (p[kPartVY] < kScoreRiseMax) p[kPartVY] = kScoreRiseMax;
            break;
        default:
            break;
    }
}

bool OffScreen(float sx, float sy) {
    return sx < -kPartCullMargin || sy < -kPartCullMargin ||
           sx > static_cast<float>(vo_kelp_jscrw) + kPartCullMargin ||
           sy > static_cast<float>(vo_kelp_jscrh) + kPartCullMargin;
}

constexpr int kNoLabel = -2147483647 - 1;

// The decimal text of each record's score value, kept between updates so that a
// rising number does not build its text again every update.
struct ScoreLabel {
    int value = kNoLabel;
    String text;
};
ScoreLabel g_scoreLabels[kPartRecords];

const String& ScoreText(int record, float value) {
    ScoreLabel& label = g_scoreLabels[record];
    const int v = voTruncToInt(value);
    if (v != label.value) {
        label.value = v;
        label.text = String(v);
    }
    return label.text;
}

}  // namespace

void vo_kelp_DoParticles() {
    vo_kelp_ResetDraw();
    float* part = vo_kelp_part.begin();
    for (int n = 0; n < kPartRecords; ++n) {
        float* p = part + kPartFloats * n;
        const int type = voTruncToInt(p[kPartType]);
        if (p[kPartType] <= 0) continue;

        p[kPartX] += p[kPartVX];
        p[kPartY] += p[kPartVY];
        p[kPartRot] = std::fmod(p[kPartRot] + p[kPartSpin], 360.0f);
        // The screen position is taken before the puff's wobble moves x.
        const float sx = p[kPartX] - vo_kelp_scrx;
        const float sy = p[kPartY] - vo_kelp_scry;
        Move(p, type, n);

        const PartLook& look = LookOf(type);
        const float life = p[kPartLife];
        const float size = look.sizeBase + look.sizeByLife * life;
        vo_kelp_Ink(voTruncToInt(p[kPartColour]), 1);
        vo_kelp_SetSize(size, size);
        vo_kelp_SetRot(p[kPartRot]);
        vo_kelp_Alpha(life);  // clamps to 0..1
        if (type == kPartScore) {
            vo_kelp_Text(sx, sy, ScoreText(n, p[kPartExtra]), 1, 1, 0, 0);
        } else {
            vo_kelp_DrawImg(look.slot, sx, sy, n % kPartFrames);
        }

        p[kPartLife] = life - look.lifeLoss;
        if (p[kPartLife] <= 0) {
            p[kPartLife] = 0;
            p[kPartType] = 0;
        }
        if (OffScreen(sx, sy)) p[kPartType] = 0;
    }
    vo_kelp_ResetDraw();
}

void vo_kelp_ResetParticles() {
    float* part = vo_kelp_part.begin();
    for (int i = 0; i < kPartClearFloats; ++i) part[i] = 0;
}

void vo_kelp_Gimme(float points, float x, float y, int player) {
    if (x != kReadOnly) {
        vo_kelp_KELP_Partto = (vo_kelp_KELP_Partto + 1) % kPartRing;
        float* p = vo_kelp_part.begin() + kPartFloats * vo_kelp_KELP_Partto;
        p[kPartType] = kPartScore;
        p[kPartX] = x;
        p[kPartY] = y;
        p[kPartVX] = p[kPartVY] = 0;
        p[kPartRot] = p[kPartSpin] = 0;
        p[kPartLife] = 1;
        p[kPartExtra] = points;
        p[kPartColour] = kScoreColour;
    }
    if (player >= 1 && player <= kGimmePlayers) {
        float* plr = vo_kelp_plr.begin() + kPlrFloats * (player - 1);
        plr[kPlrScore] += points;
        plr[kPlrAwards] += 1;
    }
}
