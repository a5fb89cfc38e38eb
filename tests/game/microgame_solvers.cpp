// The solvers: each reads what its microgame draws, looks a little ahead with the rules
// of motion the player can see (things fall at their own speed, a formation sways
// between the edges, barriers close in at a steady pace), and picks its keys.
#include "tests/game/microgame_solvers.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <queue>
#include <vector>

#include "framework/controls.h"  // kCtl..., kPlayerMain, vo_kelp_ControlX

namespace solvers {

namespace {

using G = c_MyGame;

constexpr int kKeys[] = {VoKey::Left, VoKey::Right, VoKey::Up, VoKey::Down, VoKey::Space};

float& Plr(int slot) { return vo_kelp_plr[slot]; }
float& Obj(int i) { return vo_kelp_obj[i]; }
float& Rec(int record, int field) { return vo_kelp_obj[10 * record + field]; }
float Grid(int x, int y) { return x >= 0 && x < 32 && y >= 0 && y < 256 ? vo_kelp_grid[32 * y + x] : 0; }
int Trunc(float v) { return static_cast<int>(v); }
int Cols() { return vo_kelp_jscrw / 32; }  // n
int Rows() { return vo_kelp_jscrh / 32; }  // m
float Speed() { return Plr(G::kSlotSpeed); }
int Difficulty() { return static_cast<int>(Plr(G::kSlotDifficulty)); }

// Holds left or right to bring something moved by the horizontal axis (times `gain` a
// column per update) to `target`, letting go in time to coast there: the keys push the
// axis by 0.4 an update, and a released axis eases back by 0.25 an update. Returns the
// axis the coming update will read.
float Steer(Pad& pad, float pos, float target, float gain) {
  const float axis = vo_kelp_ControlX(kPlayerMain, 0);
  float coast = 0;
  for (float a = std::fabs(axis) - 0.25f; a > 0; a -= 0.25f) coast += a * gain;
  const float error = target - pos;
  if (error > coast + 0.1f) {
    pad.Hold(VoKey::Right);
    return std::min(1.0f, axis + 0.4f);
  }
  if (error < -coast - 0.1f) {
    pad.Hold(VoKey::Left);
    return std::max(-1.0f, axis - 0.4f);
  }
  return axis > 0 ? std::max(0.0f, axis - 0.25f) : std::min(0.0f, axis + 0.25f);
}

// ---- Go Home and Survive: one column to choose in the bottom row while things fall ----

// Which columns of the bottom row something falls through in each of the next updates.
struct FallMap {
  static constexpr int kAhead = 64;
  std::array<std::array<bool, kAhead + 1>, 40> busy{};
  bool Free(int col, int k) const { return col < 0 || col >= 40 || k > kAhead || !busy[col][k]; }
};

FallMap MapFalls() {
  FallMap map;
  const float bottom = static_cast<float>(32 * (Rows() - 1));
  for (int r = 0; r < 101; ++r) {
    const float x = Rec(r, 1), v = Rec(r, 4);
    if (v <= 0) continue;
    const int col = Trunc(x / 32);
    if (col < 0 || col >= 40) continue;
    float y = Rec(r, 2);
    for (int k = 1; k <= FallMap::kAhead; ++k) {
      y += v;
      if (y > static_cast<float>(vo_kelp_jscrh + 128)) break;  // it starts again elsewhere
      // A pixel either side: a cell edge is not worth a guess.
      if (y + 1 >= bottom && y - 1 < bottom + 32) map.busy[col][k] = true;
    }
  }
  return map;
}

// One column step every other update (a press, then a release), searched a few dozen
// updates ahead. In "Go Home" the step comes before the things fall in its update; in
// "Survive" after, so there the old column is checked once more.
struct DodgeRules {
  int low, high;  // the columns the player can be in
  int home;       // reaching it wins; past `high` for none
  bool stepsFirst;
};

int DodgeValue(const FallMap& map, const DodgeRules& rules, int j, int col, std::vector<int>& memo) {
  constexpr int kSteps = 24;
  if (col >= rules.home) return 100 * kSteps + 1000 - j;
  if (j == kSteps) return 100 * kSteps + col;
  int& m = memo[j * 64 + col];
  if (m != -1) return m;
  int best = 100 * j;  // hit at this step
  for (int d : {1, 0, -1}) {
    const int next = std::clamp(col + d, rules.low, rules.high);
    const int k = 2 * j + 1;
    const bool ok = rules.stepsFirst ? map.Free(next, k) && (next >= rules.home || map.Free(next, k + 1))
                                     : map.Free(col, k) && map.Free(next, k + 1);
    if (ok) best = std::max(best, DodgeValue(map, rules, j + 1, next, memo));
  }
  return m = best;
}

void Dodge(Pad& pad, const DodgeRules& rules, std::initializer_list<int> preference) {
  if (pad.AnyHeld()) return;  // the step of the last update is being released
  const FallMap map = MapFalls();
  const int col = static_cast<int>(Plr(G::kSlotPlayerX));
  std::vector<int> memo(64 * 64, -1);
  int best = -1, choice = 0;
  for (int d : preference) {
    const int next = std::clamp(col + d, rules.low, rules.high);
    const bool ok = rules.stepsFirst ? map.Free(next, 1) && (next >= rules.home || map.Free(next, 2))
                                     : map.Free(col, 1) && map.Free(next, 2);
    const int value = ok ? DodgeValue(map, rules, 1, next, memo) : 0;
    if (value > best) {
      best = value;
      choice = d;
    }
  }
  if (choice > 0) pad.Press(VoKey::Right);
  if (choice < 0) pad.Press(VoKey::Left);
}

void SolveGoHome(Pad& pad) {
  const int home = Cols() - 1;
  Dodge(pad, {0, home, home, true}, {1, 0, -1});
}

void SolveSurvive(Pad& pad) {
  const int last = Cols() - 1;
  Dodge(pad, {1, last, last + 1, false}, {0, -1, 1});
}

// ---- Jump: hurdles scroll toward the runner in column 2 ----

void SolveJump(Pad& pad) {
  if (Plr(4) != 0) return;  // in the air
  float next = 1000;
  for (int t = 0; t <= 50; ++t) {
    const float x = 15 + Plr(5) + Obj(t);
    if (x >= 2) next = std::min(next, x);
  }
  // Jumped from here the runner is high (above half a cell) for the whole time the
  // hurdle stands in its column, at any speed the game reaches.
  if (next < 4.5f) pad.Press(VoKey::Up);
}

// ---- Pass 5: only holding right moves the spikes past the bouncing ball ----

constexpr float kDegrees = 3.14159265f / 180;

bool BallMeets(float phase, int spikeRow) {
  const int ground = static_cast<int>(static_cast<float>(vo_kelp_jscrh) * 0.7f / 32);
  const float h = std::fabs(5 * std::sin(phase * kDegrees));
  for (float e : {-0.05f, 0.05f}) {
    if (Trunc(static_cast<float>(ground) + 0.5f - (h + e)) == spikeRow) return true;
  }
  return false;
}

void SolvePass5(Pad& pad) {
  const int ground = static_cast<int>(static_cast<float>(vo_kelp_jscrh) * 0.7f / 32);
  const float s = Speed();
  const int next = static_cast<int>(Plr(6)) + 1;
  if (next > 4) return;
  const float x = 8.0f * static_cast<float>(next) + Plr(5);
  // Already in the ball's column: never stop there.
  if (x < 3 || x - 0.2f * s >= 3) {
    pad.Hold(VoKey::Right);
    return;
  }
  // Enter only if, held on, the spike gets past the ball without meeting it.
  float phase = Plr(4), scroll = Plr(5);
  const int spikeRow = ground - static_cast<int>(Obj(next));
  for (int k = 0; k < 80; ++k) {
    phase += 4 * s;
    scroll -= 0.2f * s;
    const float sx = 8.0f * static_cast<float>(next) + scroll;
    if (sx < 2) break;
    if (Trunc(sx) == 2 && BallMeets(phase, spikeRow)) return;
  }
  pad.Hold(VoKey::Right);
}

// ---- Get Gems: the shortest walk to the nearest gem around the hazards ----

constexpr int kFieldW = 11, kFieldH = 7;

float Field(int x, int y) { return x >= 0 && x < kFieldW && y >= 0 && y < kFieldH ? Grid(x, y) : 0; }

struct Step {
  int dx, dy, key;
};

// The first step of a shortest walk from (sx, sy) to the nearest gem, as a key; 0 when
// none can be reached (a gem walled in by hazards: such a field cannot be won).
int StepTowardGem(int sx, int sy) {
  const Step steps[] = {{0, -1, VoKey::Up}, {1, 0, VoKey::Right}, {0, 1, VoKey::Down}, {-1, 0, VoKey::Left}};
  std::array<int, kFieldW * kFieldH> first{};
  first.fill(-1);
  std::queue<int> open;
  const int start = sy * kFieldW + sx;
  open.push(start);
  first[start] = 0;
  while (!open.empty()) {
    const int c = open.front();
    open.pop();
    const int x = c % kFieldW, y = c / kFieldW;
    if (Field(x, y) == 1 && c != start) return first[c];
    for (const Step& s : steps) {
      const int nx = x + s.dx, ny = y + s.dy;
      if (nx < 0 || nx >= kFieldW || ny < 0 || ny >= kFieldH || Field(nx, ny) == 2) continue;
      const int n = ny * kFieldW + nx;
      if (first[n] != -1) continue;
      first[n] = c == start ? s.key : first[c];
      open.push(n);
    }
  }
  return 0;
}

void SolveGetGems(Pad& pad) {
  if (pad.AnyHeld()) return;
  const int key = StepTowardGem(Trunc(Plr(1)), Trunc(Plr(2)));
  if (key != 0) pad.Press(key);
}

// ---- Catch: stand under the lowest falling bomb, or under the bomber ----

void SolveCatch(Pad& pad) {
  float target = Plr(11), lowest = -1000;
  for (int k = 0; k < 101; ++k) {
    if (Rec(k, 0) == 1 && Rec(k, 2) > lowest) {
      lowest = Rec(k, 2);
      target = Rec(k, 1);
    }
  }
  if (pad.AnyHeld()) return;
  if (Plr(1) < target) pad.Press(VoKey::Right);
  if (Plr(1) > target) pad.Press(VoKey::Left);
}

// ---- Keep Up: meet each ball where it will come down ----

// Meets the ball that comes down first with the end of the paddle nearer to where the
// next one will come down, so that the paddle has the shorter way to go after it.
void SolveKeepUp(Pad& pad) {
  const float f = static_cast<float>(Cols() - 1);
  const int b = Rows();
  const float step = Speed() * 0.3f;
  struct Arrival {
    float time, column;
  };
  std::vector<Arrival> arrivals;
  for (int k = 1; k <= Difficulty(); ++k) {
    float x = Plr(10 * k + 1), y = Plr(10 * k + 2), vx = Plr(10 * k + 3), vy = Plr(10 * k + 4);
    for (int t = 1; t < 600; ++t) {
      x += vx * step;
      y += vy * step;
      if (x < 1) x = 1, vx = std::fabs(vx);
      if (x > f) x = f, vx = -std::fabs(vx);
      if (y < 1) y = 1, vy = std::fabs(vy);
      if (vy > 0 && Trunc(y) >= b - 2) {
        arrivals.push_back({static_cast<float>(t), x});
        break;
      }
    }
  }
  const float paddle = Plr(1);
  if (arrivals.empty()) return;
  std::sort(arrivals.begin(), arrivals.end(), [](const Arrival& l, const Arrival& r) { return l.time < r.time; });
  const Arrival first = arrivals[0];
  float target = first.column;
  if (arrivals.size() > 1) {
    constexpr float kReach = 1.6f;  // the paddle meets a ball up to 2 columns off its middle
    target = std::clamp(arrivals[1].column, first.column - kReach, first.column + kReach);
    const float reach = 0.4f * first.time - 1.0f;  // what the paddle can cover before then
    if (std::fabs(target - paddle) > reach) {
      target = std::clamp(paddle + std::copysign(std::max(reach, 0.0f), target - paddle), first.column - kReach,
                          first.column + kReach);
    }
  }
  Steer(pad, paddle, target, 0.4f);
}

// ---- Clear: bomb each building from the column after it ----

void SolveClear(Pad& pad) {
  const int n = Cols();
  if (Plr(9) >= 1 || pad.AnyHeld()) return;  // cooling down
  float plane = Plr(1) + 0.25f;
  if (plane > static_cast<float>(n)) plane = 0;
  const int c = Trunc(plane);
  // Buildings a bomb already on its way will flatten.
  std::vector<bool> doomed(n + 2, false);
  for (int k = 0; k < 101; ++k) {
    if (Rec(k, 0) == 0) continue;
    const int mid = std::max(1, Trunc(Rec(k, 1)));
    for (int j = mid - 1; j <= mid + 1; ++j) {
      if (j >= 0 && j <= n + 1) doomed[j] = true;
    }
  }
  const auto standing = [&](int j) { return j >= 0 && j <= n && vo_kelp_grid[j] > 0 && !doomed[j]; };
  // The plane flies right: over the column after a building it also covers the next two.
  if (standing(c - 1) || (c >= n - 1 && (standing(c) || standing(c + 1)))) pad.Press(VoKey::Down);
}

// ---- Shoot: fire where the swaying formation will be when the shot gets there ----

struct Invaders {
  float offset, velocity;
  std::vector<std::array<int, 2>> cells;  // column-major, as the game visits them
  void Sway(int n) {
    offset += velocity;
    for (const auto& c : cells) {
      const float t = offset + static_cast<float>(c[0]);
      if (t < 1.1f && velocity < 0) velocity = -velocity;
      if (t > static_cast<float>(n) - 0.1f && velocity > 0) velocity = -velocity;
    }
  }
};

Invaders SeeInvaders() {
  Invaders v{Plr(11), Plr(13), {}};
  for (int j = 0; j <= Cols() - 4; ++j) {
    for (int y = 2; y <= 5; ++y) {
      if (Grid(j, y) != 0) v.cells.push_back({j, y});
    }
  }
  return v;
}

// The invader a shot at (col, row) will hit, counting from the next update, in which it
// is first checked after `wait` more updates (or -1).
int ShotHits(Invaders v, float col, float row, int wait, const std::vector<bool>& ignore) {
  for (int k = 1; k < 80; ++k) {
    v.Sway(Cols());
    if (k <= wait) continue;
    for (size_t i = 0; i < v.cells.size(); ++i) {
      const auto& c = v.cells[i];
      if (!ignore[i] && Trunc(col) == Trunc(static_cast<float>(c[0]) + v.offset) && Trunc(row) == c[1]) {
        return static_cast<int>(i);
      }
    }
    row -= 0.3f;
    if (row < -2) return -1;
  }
  return -1;
}

void SolveShoot(Pad& pad) {
  const int n = Cols(), m = Rows();
  const Invaders v = SeeInvaders();
  if (v.cells.empty()) return;
  std::vector<bool> claimed(v.cells.size(), false);
  for (int k = 0; k < 101; ++k) {
    if (Rec(k, 0) == 0) continue;
    const int hit = ShotHits(v, Rec(k, 1), Rec(k, 2), 0, claimed);
    if (hit >= 0) claimed[hit] = true;
  }
  // The nearest invader no shot is on its way to, where it will be when a shot arrives.
  const float col = Plr(1);
  float target = col, best = 1e9f;
  for (size_t i = 0; i < v.cells.size(); ++i) {
    if (claimed[i]) continue;
    Invaders ahead = v;
    float x = static_cast<float>(v.cells[i][0]) + v.offset;
    for (int pass = 0; pass < 2; ++pass) {
      ahead = v;
      const int travel =
          static_cast<int>(std::fabs(x - col) / 0.5f) + 3 + static_cast<int>((m - 1 - v.cells[i][1]) / 0.3f);
      for (int k = 0; k < travel; ++k) ahead.Sway(n);
      x = static_cast<float>(Trunc(static_cast<float>(v.cells[i][0]) + ahead.offset)) + 0.5f;
    }
    if (std::fabs(x - col) < best) best = std::fabs(x - col), target = x;
  }
  const float axis = Steer(pad, col, std::clamp(target, 1.0f, static_cast<float>(n - 1)), 0.5f);
  const float from = std::clamp(col + axis * 0.5f, 1.0f, static_cast<float>(n - 1));
  if (ShotHits(v, from, static_cast<float>(m - 1) - 0.3f, 1, claimed) >= 0) pad.Press(VoKey::Space);
}

// ---- Destroy: shoot the centipede where it will wind to, clearing toadstools on the way ----

struct Centipede {
  struct Segment {
    bool alive;
    float x, y, dir;
  };
  float step;
  std::vector<Segment> segments;
  std::vector<float> field;  // (n + 1) x (m + 1)
  int n, m;

  float& At(int x, int y) { return field[static_cast<size_t>(y * (n + 1) + x)]; }
  bool In(int x, int y) const { return x >= 0 && x <= n && y >= 0 && y <= m; }
  // One update of the segments, in the game's order.
  void Advance(float speed) {
    step += speed;
    if (step > 4) step = 0;
    for (Segment& s : segments) {
      if (!s.alive) continue;
      if (step == 0) s.x += s.dir;
      if (s.x == static_cast<float>(n) && s.dir == 1) s.dir = -1, s.y += 1, s.x += s.dir;
      if (s.x == 0 && s.dir == -1) s.dir = 1, s.y += 1, s.x += s.dir;
      const int x = Trunc(s.x), y = Trunc(s.y);
      if (In(x, y) && At(x, y) > 0) s.dir = -s.dir, s.y += 1, s.x += s.dir;
    }
  }
};

Centipede SeeCentipede() {
  Centipede c{Plr(8), {}, {}, Cols(), Rows()};
  c.field.assign(static_cast<size_t>((c.n + 1) * (c.m + 1)), 0);
  for (int y = 0; y <= c.m; ++y) {
    for (int x = 0; x <= c.n; ++x) c.At(x, y) = Grid(x, y);
  }
  for (int s = 0; s <= 2 * Difficulty() + 2; ++s) {
    c.segments.push_back({Plr(9 + 4 * s) != 0, Plr(10 + 4 * s), Plr(11 + 4 * s), Plr(12 + 4 * s)});
  }
  return c;
}

// What a shot at (col, row) meets first, the segment's number, or -2 for a toadstool, or
// -1 for nothing; it moves from the update after `wait` more (a new shot moves in the
// update it is fired in).
int DestroyShot(Centipede c, float col, float row, int wait) {
  const float speed = Speed();
  for (int k = 1; k < 60; ++k) {
    c.Advance(speed);
    if (k <= wait) continue;
    for (int sub = 0; sub < 5; ++sub) {
      row -= 0.15f;
      if (row < -2) return -1;
      const int x = Trunc(col), y = Trunc(row);
      for (size_t s = 0; s < c.segments.size(); ++s) {
        const auto& g = c.segments[s];
        if (g.alive && Trunc(g.x) == x && Trunc(g.y) == y) return static_cast<int>(s);
      }
      if (c.In(x, y) && c.At(x, y) > 0) return -2;
    }
  }
  return -1;
}

void SolveDestroy(Pad& pad) {
  const int n = Cols(), m = Rows();
  Centipede c = SeeCentipede();
  for (int k = 0; k < 101; ++k) {
    if (Rec(k, 0) == 0) continue;
    const int hit = DestroyShot(c, Rec(k, 1), Rec(k, 2), 0);
    if (hit >= 0) c.segments[static_cast<size_t>(hit)].alive = false;  // already taken care of
  }
  // Columns a segment will crawl through in the ship's row soon: keep out of them.
  std::vector<bool> danger(n + 2, false);
  {
    Centipede ahead = c;
    for (int k = 0; k < 12; ++k) {
      ahead.Advance(Speed());
      for (const auto& s : ahead.segments) {
        if (s.alive && Trunc(s.y) >= m - 2 && s.x >= 0 && s.x <= n + 1) danger[Trunc(s.x)] = true;
      }
    }
  }
  const float col = Plr(1);
  float target = -1, best = 1e9f;
  for (int x = 1; x <= n - 1; ++x) {
    if (danger[x]) continue;
    const float at = static_cast<float>(x) + 0.5f;
    const int wait = static_cast<int>(std::fabs(at - col) / 0.5f) + 2;
    if (DestroyShot(c, at, static_cast<float>(m - 1), wait) >= 0 && std::fabs(at - col) < best) {
      best = std::fabs(at - col);
      target = at;
    }
  }
  if (target < 0) {
    // None can be hit yet: under the segment furthest down, clearing its way.
    float lowest = -1;
    for (const auto& s : c.segments) {
      if (s.alive && s.y > lowest && s.x >= 1 && !danger[Trunc(s.x)]) lowest = s.y, target = Trunc(s.x) + 0.5f;
    }
  }
  if (target < 0) target = col;
  const float axis = Steer(pad, col, std::clamp(target, 1.0f, static_cast<float>(n - 1)), 0.5f);
  const float from = std::clamp(col + axis * 0.5f, 1.0f, static_cast<float>(n - 1));
  if (DestroyShot(c, from, static_cast<float>(m - 1), 0) != -1) pad.Press(VoKey::Space);
}

// ---- Clear All: a walk over every path cell that ends on the goal ----

bool WalkPath(int x, int y, int left, std::vector<bool>& seen, int& first, bool top) {
  const Step steps[] = {{0, -1, VoKey::Up}, {-1, 0, VoKey::Left}, {1, 0, VoKey::Right}, {0, 1, VoKey::Down}};
  for (const Step& s : steps) {
    const int nx = x + s.dx, ny = y + s.dy;
    if (nx < 0 || ny < 0 || nx >= 32) continue;
    const float v = Grid(nx, ny);
    if (v == 2 && left == 0) {
      if (top) first = s.key;
      return true;
    }
    if (v != 1 || seen[ny * 32 + nx]) continue;
    seen[ny * 32 + nx] = true;
    if (WalkPath(nx, ny, left - 1, seen, first, false)) {
      if (top) first = s.key;
      return true;
    }
    seen[ny * 32 + nx] = false;
  }
  return false;
}

void SolveClearAll(Pad& pad) {
  if (pad.AnyHeld()) return;
  const int x = Trunc(Plr(1)), y = Trunc(Plr(2));
  int path = 0;
  for (int gy = 0; gy < Rows(); ++gy) {
    for (int gx = 0; gx < Cols(); ++gx) path += Grid(gx, gy) == 1;
  }
  if (path == 0) return;  // on the goal: the win is next
  std::vector<bool> seen(32 * 32, false);
  seen[y * 32 + x] = true;
  int key = 0;
  if (WalkPath(x, y, path - (Grid(x, y) == 1 ? 1 : 0), seen, key, true)) pad.Press(key);
}

// ---- Flap Across: look ahead with the flyer's own motion and key timing ----

struct Flyer {
  float col, row, velocity;
  int up, right;  // key-repeat counters: a key acts when its counter is 8
  bool dead = false, won = false;

  static void Count(int& counter, bool held) {
    if (!held) {
      counter = 0;
    } else if (counter == 0 || --counter <= 0) {
      counter = 12;
    }
  }
  // One update with these keys down, in the game's order.
  void Advance(bool upHeld, bool rightHeld) {
    const int n = Cols(), m = Rows();
    Count(up, upHeld);
    Count(right, rightHeld);
    if (velocity < 0.8f) velocity += 0.075f;
    row += velocity * 0.3f;
    if (row < 1) dead = true;
    const float pad = static_cast<float>(m - 2);
    if (col < 2 && row > pad) {
      row = pad;
      velocity = 0;
    } else if (col > static_cast<float>(n - 2) && row > pad) {
      won = true;
      return;
    }
    if (row > static_cast<float>(m)) dead = true;
    if (Grid(Trunc(col), Trunc(row)) == 1) dead = true;
    if (dead) return;
    if (right == 8) col = std::min(col + 1, static_cast<float>(n));
    if (up == 8) velocity = -1;
  }
};

// The flyer kept near row `level` (flapping while below it), moving on one column first
// when `onward`: does it stay alive for the next updates?
bool FlightHolds(Flyer f, float level, bool onward, bool& upNow, bool& rightNow) {
  const float start = f.col;
  for (int k = 0; k < 48 && !f.dead && !f.won; ++k) {
    const bool up = f.row > level;
    const bool right = onward && f.col == start;
    if (k == 0) upNow = up, rightNow = right;
    f.Advance(up, right);
  }
  return !f.dead;
}

void SolveFlapAcross(Pad& pad) {
  const Flyer now{Plr(1), Plr(2), Plr(4), vo_kelp_kdis[kCtlUp], vo_kelp_kdis[kCtlRight]};
  const int m = Rows();
  std::vector<float> levels;
  for (int r = 2; r <= m - 2; ++r) levels.push_back(static_cast<float>(r));
  std::sort(levels.begin(), levels.end(),
            [&](float a, float b) { return std::fabs(a - now.row) < std::fabs(b - now.row); });
  levels.push_back(1000);  // no flapping at all: down onto the pad
  for (bool onward : {true, false}) {
    for (float level : levels) {
      bool up = false, right = false;
      if (FlightHolds(now, level, onward, up, right)) {
        if (up) pad.Hold(VoKey::Up);
        if (right) pad.Hold(VoKey::Right);
        return;
      }
    }
  }
}

// ---- Thrust: hover in a row no barrier is crossing, moving when one comes ----

struct Craft {
  float row, velocity, flight, wait;
  bool dead = false;
  void Advance(bool thrust) {
    const int m = Rows();
    wait -= 1;
    if (wait < 0 && flight != 0) flight = 0;
    bool moves = false;
    if (flight == 1) {
      if (!thrust) flight = 2, moves = true;
    } else if (flight == 2) {
      if (thrust)
        flight = 0;
      else
        moves = true;
    }
    if (flight == 0) {
      velocity = std::clamp(velocity + (thrust ? -0.1f : 0.1f), -1.0f, 1.0f);
      moves = true;
    }
    if (moves) {
      row += velocity * 0.15f;
      if (row < 0 || row > static_cast<float>(m)) dead = true;
    }
  }
  // Toward the middle of row `level`, braking in time.
  bool Wants(int level) const {
    return row + 0.75f * velocity * std::fabs(velocity) > static_cast<float>(level) + 0.5f;
  }
};

// Whether row `i` is crossed by a barrier at the craft's column `k` updates from now
// (a little margin either side).
bool Crossed(int i, int k, int col) {
  const float moved = 0.11f * Speed() * static_cast<float>(k);
  for (float x : {Obj(i) + moved, Obj(50 + i) - moved}) {
    if (Trunc(x + 0.02f) == col || Trunc(x - 0.02f) == col) return true;
  }
  return false;
}

int ThrustSurvives(Craft c, int level, bool& thrustNow) {
  const int col = Trunc(Plr(1));
  const int ahead = std::min(90, static_cast<int>(Plr(G::kSlotTimer)));
  for (int k = 1; k <= ahead; ++k) {
    if (Crossed(Trunc(c.row), k, col)) return k;
    const bool thrust = c.Wants(level);
    if (k == 1) thrustNow = thrust;
    c.Advance(thrust);
    if (c.dead) return k;
  }
  return 1000;
}

void SolveThrust(Pad& pad) {
  const Craft now{Plr(2), Plr(4), Plr(5), Plr(6)};
  int bestLevel = -1, bestTime = -1;
  bool bestThrust = false;
  std::vector<int> levels;
  for (int r = 1; r <= Rows() - 1; ++r) levels.push_back(r);
  std::stable_sort(levels.begin(), levels.end(), [&](int a, int b) {
    return std::fabs(static_cast<float>(a) + 0.5f - now.row) < std::fabs(static_cast<float>(b) + 0.5f - now.row);
  });
  for (int level : levels) {
    bool thrust = false;
    const int lasts = ThrustSurvives(now, level, thrust);
    if (lasts > bestTime) bestTime = lasts, bestLevel = level, bestThrust = thrust;
    if (lasts == 1000) break;
  }
  if (bestLevel >= 0 && bestThrust) pad.Hold(VoKey::Up);
}

// ---- Find the Gem: every uncovered tile points toward the gem ----

// The key that follows each arrow tile (2 up, 3 right, 4 down, 5 left); the gem found
// (6) needs none: the win is drawn next.
constexpr int kArrowKeys[] = {0, 0, VoKey::Up, VoKey::Right, VoKey::Down, VoKey::Left, 0};

void SolveFindTheGem(Pad& pad) {
  if (pad.AnyHeld()) return;
  const int tile = static_cast<int>(Grid(Trunc(Plr(1)), Trunc(Plr(2))));
  if (tile >= 0 && tile <= 6 && kArrowKeys[tile] != 0) pad.Press(kArrowKeys[tile]);
}

struct Row {
  int id;
  Solver solve;
};

constexpr Row kSolvers[] = {
    {1, SolveGoHome},    {2, SolveSurvive},     {3, SolveJump},    {4, SolvePass5},       {5, SolveGetGems},
    {6, SolveCatch},     {7, SolveKeepUp},      {8, SolveClear},   {9, SolveShoot},       {10, SolveDestroy},
    {11, SolveClearAll}, {12, SolveFlapAcross}, {13, SolveThrust}, {14, SolveFindTheGem},
};

}  // namespace

unsigned Pad::Bit(int key) {
  for (unsigned i = 0; i < std::size(kKeys); ++i) {
    if (kKeys[i] == key) return 1u << i;
  }
  return 0;
}

void Pad::Send() {
  for (unsigned i = 0; i < std::size(kKeys); ++i) {
    const bool want = (want_ >> i) & 1u, held = (held_ >> i) & 1u;
    if (want && !held) host_.KeyEvent(c_VoGameEvent::KeyDown, kKeys[i]);
    if (!want && held) host_.KeyEvent(c_VoGameEvent::KeyUp, kKeys[i]);
  }
  held_ = want_;
  want_ = 0;
}

Solver SolverFor(int id) {
  for (const Row& r : kSolvers) {
    if (r.id == id) return r.solve;
  }
  return nullptr;
}

float PlayStage(GameDriver& g, int limit) {
  return PlayStage(g.host, [&g] { g.Update(); }, limit);
}

float PlayStage(VoGame& host, const std::function<void()>& update, int limit) {
  const Solver solve = SolverFor(static_cast<int>(Plr(G::kSlotGame)));
  if (solve == nullptr) return Plr(G::kSlotState);
  Pad pad(host);
  for (int n = 0; n < limit && Plr(G::kSlotState) == G::kStagePlaying; ++n) {
    solve(pad);
    pad.Send();
    update();
  }
  pad.ReleaseAll();
  return Plr(G::kSlotState);
}

}  // namespace solvers
