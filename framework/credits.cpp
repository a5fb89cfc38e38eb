// The credits list and screen: storing entries, and one update of the show with its
// rings, corner blocks, list of coming headings and status corner. The entries
// themselves are in default_credits.cpp.
//
// The show runs on a phase in degrees, one per update (five while a direction is held);
// s = sin(phase) sizes everything, so an entry grows in, stands, and shrinks away:
//
//   phase   -89 ........ -30 ............ 210 ......... 270 | -89 ...
//   s        -1 .. rising   >= -0.5: full size   falling  -1 | next entry
//
// The text has vanished once s <= -0.6 and the outermost ring once s <= -0.9, so the
// entry changes at phase 270 with nothing of it on screen.
#include "framework/credits.h"

#include <initializer_list>

#include "framework/controls.h"
#include "framework/draw.h"
#include "framework/globals.h"
#include "framework/menu_backdrop.h"
#include "framework/screen.h"  // vo_kelp_ResetDraw
#include "framework/sound.h"
#include "framework/text.h"
#include "app/app.h"          // vo_app_Millisecs
#include "runtime/math.h"      // vo_math_Sin in degrees

namespace {

constexpr int kSfxConfirm = 99;
constexpr int kComingHeadings = 17;  // the current heading and the next sixteen

// The four rings, in drawing order. Each swells with clamp(10 s + grow) times its size;
// the third also turns like a coin about its vertical axis.
struct Ring {
  int frame;
  float red, green, blue, alpha;
  float size, grow;
  float msPerDegree;  // 0: no turn; negative turns the other way
  bool coin;
};
constexpr Ring kRings[] = {
    {3, 255, 255, 255, 0.1f, 1.9f, 9.0f, 0, false},
    {1, 255, 255, 0, 0.4f, 1.7f, 8.5f, 22.0f, false},
    {0, 255, 128, 0, 0.4f, 1.5f, 8.0f, 11.5f, true},
    {2, 0, 128, 255, 0.4f, 1.3f, 7.5f, -15.0f, false},
};
constexpr float kCoinMsPerDegree = 27.5f;  // a full turn every 9.9 s
constexpr float kTextGrow = 6.0f;
constexpr float kTextSize = 0.75f;
constexpr float kLineOffsets[kCreditLines] = {-64, -32, 0, 32, 64};

float Clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

bool Held(int control) { return vo_kelp_PlayKey(control, kPlayerAll) != 0; }

bool AnyHeld(std::initializer_list<int> controls) {
  for (int c : controls) {
    if (Held(c)) return true;
  }
  return false;
}

// Moves the show on by one update.
void Advance() {
  const bool fast = AnyHeld({kCtlUp, kCtlLeft, kCtlRight, kCtlDown});
  vo_kelp_KELP_CredTickA += fast ? kCreditStepFast : kCreditStep;
  if (vo_kelp_KELP_CredTickA > kCreditPhaseEnd) {
    vo_kelp_KELP_CredTickA -= kCreditPhaseTurn;
    vo_kelp_KELP_CredTickB += kCreditLines;
  }
  // The last entry (the empty one the game appends) is never shown in the middle.
  if (vo_kelp_KELP_CredTickB >= vo_kelp_KELP_Creds - kCreditLines) vo_kelp_KELP_CredTickB = 0;
}

// Closes the screen on a fresh press: everything released once, then a press.
void Leave() {
  const bool pressed = AnyHeld({kCtlButton1, kCtlButton1 + 1, kCtlButton1 + 2, kCtlMenu}) || vo_kelp_mdAll > 0;
  if (!pressed) vo_kelp_kdis[kLatchCreditsBack] = 0;
  if (pressed && vo_kelp_kdis[kLatchCreditsBack] == 0) {
    vo_kelp_LockKeys();
    vo_kelp_KELP_OptCred = 0;
    vo_kelp_PlaySFX(kSfxConfirm);
  }
}

void Corners(int W, int H) {
  vo_kelp_ResetDraw();
  vo_kelp_SetSize(0.5f, kSameAsX);
  vo_kelp_Text(96, 24, String("A Game by"), 1, 1);
  vo_kelp_Text(96, 52, String(kCreditsAuthor), 1, 1);
  vo_kelp_Text(96, 80, String("for"), 1, 1);
  vo_kelp_SetSize(1, kSameAsX);
  vo_kelp_DrawImg(kImgCreditIcons, 96, 128, kCreditAuthorEmblem);

  const float x = static_cast<float>(W - 96);
  vo_kelp_SetSize(0.5f, kSameAsX);
  vo_kelp_Text(x, static_cast<float>(H - 128), String("Created using"), 1, 1);
  vo_kelp_SetSize(1, kSameAsX);
  vo_kelp_DrawImg(kImgCreditIcons, x, static_cast<float>(H - 80), kCreditToolEmblem);
  vo_kelp_SetSize(0.5f, kSameAsX);
  vo_kelp_Text(x, static_cast<float>(H - 32), String(kCreditsTool), 1, 1);
}

void Rings(int W, int H, float s, int ms) {
  const float cx = static_cast<float>(W / 2), cy = static_cast<float>(H / 2);
  const float t = static_cast<float>(ms);
  for (const Ring& ring : kRings) {
    const float size = ring.size * Clamp01(10 * s + ring.grow);
    vo_kelp_SetCol(ring.red, ring.green, ring.blue, ring.alpha);
    vo_kelp_SetSize(ring.coin ? size * vo_math_Sin(t / kCoinMsPerDegree) : size, size);
    vo_kelp_SetRot(ring.msPerDegree != 0 ? t / ring.msPerDegree : 0);
    vo_kelp_DrawImg(kImgRings, cx, cy, ring.frame);
  }
}

void Entry(int W, int H, float s) {
  vo_kelp_ResetDraw();
  const float g = Clamp01(10 * s + kTextGrow);
  vo_kelp_SetSize(kTextSize * g, kSameAsX);
  const Array<String>& cred = vo_kelp_KELP_Cred;
  for (int i = 0; i < kCreditLines; ++i) {
    const String line = cred[vo_kelp_KELP_CredTickB + i];
    vo_kelp_Text(static_cast<float>(W / 2), static_cast<float>(H / 2) + kLineOffsets[i] * g, line, 1, 1);
  }
}

// The current heading at the top, the next sixteen fading out below it; a short list
// wraps round and repeats.
void ComingHeadings(int H) {
  vo_kelp_ResetDraw();
  if (vo_kelp_KELP_Creds <= 0) return;
  vo_kelp_SetSize(0.25f, kSameAsX);
  for (int i = 0; i < kComingHeadings; ++i) {
    vo_kelp_Alpha(Clamp01(0.05f * static_cast<float>(kComingHeadings - 1 - i)));
    const int at = (vo_kelp_KELP_CredTickB + kCreditLines * i) % vo_kelp_KELP_Creds;
    vo_kelp_Text(8, static_cast<float>(H - 192 + 12 * i), vo_kelp_KELP_Cred[at], 0, 1);
  }
}

void Status(int W) {
  vo_kelp_ResetDraw();
  vo_kelp_SetSize(0.5f, kSameAsX);
  const float x = static_cast<float>(W - 4);
  vo_kelp_Text(x, 4, String("Plays : ") + String(vo_kelp_KELP_Set[kSetFinishedGames]), 2, 0);
  vo_kelp_Text(x, 26, String(vo_kelp_RealW) + String(":") + String(vo_kelp_RealH), 2, 0);
}

}  // namespace

void vo_kelp_AddCredit(const String& heading, const String& line1, const String& line2, const String& line3,
                       const String& line4) {
  const int n = vo_kelp_KELP_Creds;
  if (n < 0 || n + kCreditLines > vo_kelp_KELP_Cred.Length()) return;
  Array<String>& cred = vo_kelp_KELP_Cred;
  cred[n] = heading;
  cred[n + 1] = line1;
  cred[n + 2] = line2;
  cred[n + 3] = line3;
  cred[n + 4] = line4;
  vo_kelp_KELP_Creds = n + kCreditLines;
}

int vo_kelp_Credits() {
  const int W = vo_kelp_jscrw, H = vo_kelp_jscrh;
  const int ms = vo_app_Millisecs();
  Advance();
  vo_kelp__MenuBackdrop(ms);
  Leave();  // the frame that closes the screen is still drawn in full
  Corners(W, H);
  const float s = vo_math_Sin(static_cast<float>(vo_kelp_KELP_CredTickA));
  Rings(W, H, s, ms);
  Entry(W, H, s);
  ComingHeadings(H);
  Status(W);
  return 0;
}
