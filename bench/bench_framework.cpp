// The framework's per-frame paths: queueing draw records, laying out a line of text,
// and replaying a full queue (4999 records) through the drawing API into a real window.
// Each reports the collector bytes allocated per iteration, which should stay 0.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "framework/draw.h"
#include "framework/globals.h"
#include "framework/screen.h"
#include "framework/text.h"
#include "graphics/context.h"
#include "graphics/device.h"
#include "app/app.h"
#include "host/glfw_game.h"
#include "host/headless_game.h"

// Measures three stages of drawing on their own: filling the record queue, turning a string into
// records, and replaying a prepared queue. Each benchmark does its set-up first, reads the
// collector's byte count, runs its loop and hands the earlier count to CountAllocations, so set-up
// allocations stay out of the figure. The two entry points here are empty because the benchmarks
// start the modules themselves.
int voInit() { return 0; }
int voMain() { return 0; }

namespace {

// The average flag divides the growth by the iteration count: 6400 new bytes over 100 iterations
// are reported as 64.
void CountAllocations(benchmark::State& state, int before) {
  state.counters["gc_bytes_per_iter"] =
      benchmark::Counter(static_cast<double>(gc_stats().new_bytes - before), benchmark::Counter::kAvgIterations);
}

void BM_QueueRects(benchmark::State& state) {
  VoHeadlessGame host;
  vo_app_Init();
  vo_kelp_Init();
  vo_kelp_ResetDraw();
  const int before = gc_stats().new_bytes;
  for (auto _ : state) {
    // Set back to 0 so that each iteration queues from the start instead of adding to the previous
    // one's records.
    vo_kelp_Sprtup = 0;
    for (int i = 0; i < 5000; ++i) vo_kelp_Rect(static_cast<float>(i % 800), 100, 4, 4);
    benchmark::DoNotOptimize(vo_kelp_Sprtup);
  }
  state.SetItemsProcessed(state.iterations() * 5000);
  CountAllocations(state, before);
}
BENCHMARK(BM_QueueRects);

void BM_TextLine(benchmark::State& state) {
  VoHeadlessGame host;
  vo_app_Init();
  vo_kelp_Init();
  vo_kelp_ResetDraw();
  vo_kelp_KELP_Font = 99;
  vo_kelp_KELP_ImgD[99] = kFontFrames;
  const String line("Update 60.0 - Render 60.0 (1234.0 sprites)");
  const int before = gc_stats().new_bytes;
  for (auto _ : state) {
    vo_kelp_Sprtup = 0;
    benchmark::DoNotOptimize(vo_kelp_Text(16, 500, line, 1, 1, 0, 0));
  }
  // Counted in characters, so the rate does not depend on the length of the line chosen.
  state.SetItemsProcessed(state.iterations() * line.Length());
  CountAllocations(state, before);
}
BENCHMARK(BM_TextLine);

// A full replay: the background, 4999 rectangles, the device's final flush.
void BM_ReplayFullQueue(benchmark::State& state) {
  // The final 0 keeps a driver the caller has already set in the environment.
  setenv("ALSOFT_DRIVERS", "null", 0);
  if (!glfwInit()) {
    state.SkipWithError("no X display");
    return;
  }
  {
    VoGlfwGame host;
    vo_app_Init();
    vo_graphics_Init();
    vo_kelp_Init();
    host.SetDeviceWindow(800, 600, VoGlfwGame::kFirstFlags);
    vo_app_ValidateDeviceWindow(false);
    gxtkGraphics* device = new gxtkGraphics();
    vo_graphics_SetGraphicsDevice(device);
    vo_kelp_ResetDraw();
    for (int i = 0; i < 5001; ++i) {
      vo_kelp_SetCol(static_cast<float>(i % 255), 128, 64, 1);
      vo_kelp_Rect(static_cast<float>(i % 790), static_cast<float>(i % 590), 10, 10);
    }
    vo_kelp_Buffer();
    const int before = gc_stats().new_bytes;
    for (auto _ : state) {
      // Restored before each replay, so every iteration starts from the same count without
      // queueing the rectangles again.
      vo_kelp_Bufferup = 5001;
      device->BeginRender();
      vo_graphics_BeginRender();
      vo_kelp_RenderWorld();
      vo_graphics_EndRender();
      device->EndRender();
    }
    state.SetItemsProcessed(state.iterations() * kReplayMax);
    CountAllocations(state, before);
    state.counters["draw_calls"] = device->FrameStats().drawCalls;
  }
  // Stands outside the inner block so that the host is destroyed before GLFW shuts down.
  glfwTerminate();
}
BENCHMARK(BM_ReplayFullQueue)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
