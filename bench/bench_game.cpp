// The game's frame cost: the real c_MyGame on the windowed host at 800x600 (under Xvfb
// with Mesa's software renderer here), its data loaded by the loading screen, measured
// over 600 frames at the main menu and 600 frames in a running "Go Home" at the
// highest difficulty. Each frame is one update and one render; the render ends with
// glFinish so the software rasteriser's work is inside the figure.
//
// Figures: update CPU time (the main thread's), render CPU time (the whole process's,
// rasteriser threads included), whole-frame CPU time, each as median and worst, and the
// process's peak resident memory. Goals: update under 0.5 ms, the frame well inside
// 16.7 ms.
//
// BM_WholeRun times every update of one whole visit instead: the first frame of the
// loading screen, the menu, a game start, stage switches, the loss and the return to
// the menu. Goal: no update above 4 ms of CPU time (no visible hitch anywhere). The
// label names the phase of the worst update (and its loading step); the pictures'
// decoding runs on the host's own thread, which the main thread's clock leaves out.
#include <GL/gl.h>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "framework/globals.h"
#include "game/my_game.h"
#include "host/glfw_game.h"

int voInit() { return 0; }
int voMain() { return 0; }

namespace {

using G = c_MyGame;

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr int kFrames = 600;

double Seconds(clockid_t clock) {
  timespec ts;
  clock_gettime(clock, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

struct Series {
  std::vector<double> ms;
  void Add(double seconds) { ms.push_back(seconds * 1000.0); }
  double Median() {
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
  }
  double Worst() { return *std::max_element(ms.begin(), ms.end()); }
};

// One windowed host with the game created, started and (unless asked not to) past its
// loading screen.
class GameWindow {
 public:
  bool Open(bool skipLoading = true) {
    setenv("ALSOFT_DRIVERS", "null", 0);
    glfwSetErrorCallback(VoGlfwGame::OnGlfwError);
    if (!glfwInit()) return false;
    host_ = new VoGlfwGame();
    host_->SetSwapInterval(0);
    host_->SetDeviceWindow(kWidth, kHeight, VoGlfwGame::kFirstFlags);
    vo_mygame_InitModules();
    (new c_MyGame())->m_new();
    host_->StartGame();
    while (skipLoading && vo_kelp_KELP_Loader != 0) Frame(nullptr, nullptr);
    return true;
  }
  ~GameWindow() {
    delete host_;
    glfwTerminate();
  }

  // One update and one render (finished), timed when the series are given.
  void Frame(Series* update, Series* render) {
    const double u0 = Seconds(CLOCK_THREAD_CPUTIME_ID);
    host_->UpdateGame();
    const double u1 = Seconds(CLOCK_THREAD_CPUTIME_ID);
    const double r0 = Seconds(CLOCK_PROCESS_CPUTIME_ID);
    host_->RenderGame();
    glFinish();
    const double r1 = Seconds(CLOCK_PROCESS_CPUTIME_ID);
    glfwSwapBuffers(host_->Window());
    glfwPollEvents();
    if (update) update->Add(u1 - u0);
    if (render) render->Add(r1 - r0);
  }

 private:
  VoGlfwGame* host_ = nullptr;
};

void Report(benchmark::State& state, Series& update, Series& render) {
  Series frame;
  for (size_t i = 0; i < update.ms.size(); ++i) frame.ms.push_back(update.ms[i] + render.ms[i]);
  state.counters["update_median_ms"] = update.Median();
  state.counters["update_worst_ms"] = update.Worst();
  state.counters["render_median_ms"] = render.Median();
  state.counters["render_worst_ms"] = render.Worst();
  state.counters["frame_median_ms"] = frame.Median();
  state.counters["frame_worst_ms"] = frame.Worst();
  state.counters["records"] = vo_kelp_Bufferup;
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["peak_rss_MiB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_MenuFrame(benchmark::State& state) {
  GameWindow game;
  if (!game.Open()) {
    state.SkipWithError("no display");
    return;
  }
  Series update, render;
  for (auto _ : state) {
    for (int i = 0; i < kFrames; ++i) game.Frame(&update, &render);
  }
  Report(state, update, render);
}
BENCHMARK(BM_MenuFrame)->Iterations(1)->Unit(benchmark::kMillisecond);

// Practice of "Go Home": the first stage at difficulty 1 is run through its introduction,
// then the difficulty is set to 3 (25 falling things). The player is kept off the
// board (column -5) and the timer topped up, so the stage neither ends nor is lost
// and all 600 frames run the microgame.
void BM_MicrogameFrame(benchmark::State& state) {
  GameWindow game;
  if (!game.Open()) {
    state.SkipWithError("no display");
    return;
  }
  vo_kelp_KELP_GameType = 1 + G::kPracticeOffset;
  vo_kelp_KELP_GameMode = G::kModeStarting;
  // The start and the first stage switch, timed apart: both clear the play-field grid.
  Series start, unused;
  while (vo_kelp_plr[G::kSlotWipe] != G::kNoWipe || vo_kelp_KELP_GameMode != G::kModePlaying) {
    game.Frame(&start, &unused);
  }
  if (vo_kelp_plr[G::kSlotGame] != 1 || vo_kelp_plr[G::kSlotState] != G::kStagePlaying) {
    state.SkipWithError("\"Go Home\" is not running");
    return;
  }
  vo_kelp_plr[G::kSlotDifficulty] = 3;
  vo_kelp_plr[G::kSlotSetup] = G::kSetupPending;  // set up again with 25 falling things
  Series update, render;
  for (auto _ : state) {
    for (int i = 0; i < kFrames; ++i) {
      vo_kelp_plr[G::kSlotPlayerX] = -5;
      vo_kelp_plr[G::kSlotTimer] = 600;
      game.Frame(&update, &render);
    }
  }
  if (vo_kelp_plr[G::kSlotGame] != 1 || vo_kelp_plr[G::kSlotState] != G::kStagePlaying) {
    state.SkipWithError("the stage ended during the measurement");
    return;
  }
  Report(state, update, render);
  // The update that starts the game (it also starts the tune) and the worst of the rest,
  // which include the first stage switch.
  state.counters["game_start_update_ms"] = start.ms.front();
  start.ms.erase(start.ms.begin());
  state.counters["intro_and_switch_worst_update_ms"] = start.Worst();
}
BENCHMARK(BM_MicrogameFrame)->Iterations(1)->Unit(benchmark::kMillisecond);

// The whole run a player sees, every update timed: loading (from its first update),
// 120 updates of menu, a game at difficulty 1 whose first five stages are won as soon
// as they are playing, a sixth stage lost, the game-over sequence, the return to the
// menu (which files the score and saves) and 120 more updates of menu. The save goes
// to a scratch working directory.
void BM_WholeRun(benchmark::State& state) {
  char scratch[] = "/tmp/bench_game_XXXXXX";
  if (!mkdtemp(scratch) || chdir(scratch) != 0) {
    state.SkipWithError("no scratch directory");
    return;
  }
  GameWindow game;
  if (!game.Open(/*skipLoading=*/false)) {
    state.SkipWithError("no display");
    return;
  }
  struct Phase {
    const char* name;
    Series update;
  };
  Phase loading{"loading", {}}, menu{"menu", {}}, start{"start", {}}, play{"play", {}}, back{"back", {}};
  Series unused;
  G* app = static_cast<G*>(vo_app__app.get());
  int worstStep = 0;  // loading step of the slowest loading update
  constexpr int kWonStages = 5;
  constexpr int kPlayLimit = 20000;  // updates: a stuck run ends the measurement
  for (auto _ : state) {
    while (vo_kelp_KELP_Loader != 0) {
      const int step = vo_kelp_KELP_Loader;
      game.Frame(&loading.update, &unused);
      if (loading.update.ms.back() >= loading.update.Worst()) worstStep = step;
    }
    for (int i = 0; i < 120; ++i) game.Frame(&menu.update, &unused);
    vo_kelp_KELP_GameType = 1;
    vo_kelp_KELP_GameMode = G::kModeStarting;
    game.Frame(&start.update, &unused);
    int won = 0, n = 0;
    for (; n < kPlayLimit && vo_kelp_KELP_GameMode == G::kModePlaying; ++n) {
      const bool playing = vo_kelp_plr[G::kSlotWipe] == G::kNoWipe &&
                           vo_kelp_plr[G::kSlotState] == G::kStagePlaying && vo_kelp_plr[G::kSlotSetup] == G::kSetupDone;
      if (playing && won < kWonStages) {
        app->p_Win();
        ++won;
      } else if (playing) {
        app->p_Kill();
      }
      game.Frame(&play.update, &unused);
    }
    for (int i = 0; i < 120; ++i) game.Frame(&back.update, &unused);
    if (n == kPlayLimit || won < kWonStages) {
      state.SkipWithError("the game did not run its stages and end");
      return;
    }
  }
  double worst = 0;
  std::string where;
  for (Phase* p : {&loading, &menu, &start, &play, &back}) {
    const double w = p->update.Worst();
    state.counters[std::string(p->name) + "_worst_update_ms"] = w;
    if (w > worst) {
      worst = w;
      where = p->name;
    }
  }
  state.counters["run_worst_update_ms"] = worst;
  state.counters["loading_worst_step"] = worstStep;
  state.counters["updates"] = static_cast<double>(loading.update.ms.size() + menu.update.ms.size() +
                                                  start.update.ms.size() + play.update.ms.size() +
                                                  back.update.ms.size());
  if (where == "loading") where += " step " + std::to_string(worstStep);
  state.SetLabel("worst update in " + where);
}
BENCHMARK(BM_WholeRun)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
