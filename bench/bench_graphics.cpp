// Renderer benchmark: one frame of 5000 textured 36x36 sprites from four textures that
// change every ten sprites (as the game's glitching sheet variants do) plus 400
// untextured rectangles, in an 800x600 window, drawn through the drawing API; and the
// identical sequence through SDL2's OpenGL renderer as the peer. Each frame ends with
// glFinish, so the software rasteriser's work is inside the figure on both sides.
//
// Figures per frame: median and worst process CPU time (every thread, the rasteriser's
// included), median wall time, and for this renderer its draw calls.
#include <GL/gl.h>
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "graphics/context.h"
#include "graphics/device.h"
#include "graphics/image.h"
#include "host/glfw_game.h"

namespace {

// Draws one generated scene through two renderers and compares their cost. The scene is built once
// and shared; each benchmark uploads its pictures in its own way, then passes a function that
// draws one frame to Measure, which does the timing. The results go into two globals, because main
// prints the comparison only after both benchmarks have returned. Scene contents, blending and the
// closing glFinish have to stay matched on both sides, or the ratio loses its meaning.
constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr int kSprites = 5000;
constexpr int kSpriteSize = 36;
constexpr int kTextures = 4;
constexpr int kSpritesPerTexture = 10;  // the sheet variant changes every ten sprites
constexpr int kRects = 400;
constexpr int kFrames = 120;
constexpr int kWarmUpFrames = 5;

struct Sprite {
  float x, y;
  int texture;
};
struct Rect {
  float x, y, w, h;
  unsigned char r, g, b;
};

// The same scene for both renderers, from a fixed seed.
struct Scene {
  std::vector<Sprite> sprites;
  std::vector<Rect> rects;
  std::vector<std::vector<unsigned char>> pixels;  // kTextures pictures, straight RGBA

  // Draws all its numbers from one generator in a fixed order, so adding or moving a call to next
  // changes everything generated after it. Braced initialisers evaluate left to right, which keeps
  // x before y and red before green.
  Scene() {
    unsigned seed = 12345;
    // Returns 0 to range - 1. The unsigned arithmetic wraps by definition, and the shift drops the
    // lowest bits, which repeat with short periods in this kind of generator.
    auto next = [&seed](int range) {
      seed = seed * 1664525u + 1013904223u;
      return static_cast<int>((seed >> 8) % static_cast<unsigned>(range));
    };
    for (int i = 0; i < kSprites; ++i) {
      // The ranges keep sprites wholly inside the window: x is at most 763, so the right edge is
      // at most 799. Sprites 0-9 use texture 0, 10-19 texture 1, and 40-49 texture 0 again, which
      // makes 500 runs in all.
      sprites.push_back({static_cast<float>(next(kWidth - kSpriteSize)), static_cast<float>(next(kHeight - kSpriteSize)),
                         (i / kSpritesPerTexture) % kTextures});
    }
    for (int i = 0; i < kRects; ++i) {
      rects.push_back({static_cast<float>(next(kWidth - 40)), static_cast<float>(next(kHeight - 20)), 40, 20,
                       static_cast<unsigned char>(next(256)), static_cast<unsigned char>(next(256)),
                       static_cast<unsigned char>(next(256))});
    }
    for (int t = 0; t < kTextures; ++t) {
      std::vector<unsigned char> p(kSpriteSize * kSpriteSize * 4);
      for (int y = 0; y < kSpriteSize; ++y) {
        for (int x = 0; x < kSpriteSize; ++x) {
          unsigned char* q = &p[(y * kSpriteSize + x) * 4];
          // A disc around (18, 18): the pixel at (18, 2) is inside, since 256 < 289, while (18, 1)
          // gives exactly 289 and is transparent. The clear corners make blending visible.
          const bool inside = (x - 18) * (x - 18) + (y - 18) * (y - 18) < 17 * 17;
          // May pass 255 and wraps: texture 3 at x = 35 gives 320, stored as 64.
          q[0] = static_cast<unsigned char>(60 * t + x * 4);
          q[1] = static_cast<unsigned char>(y * 6);
          q[2] = static_cast<unsigned char>(255 - 50 * t);
          q[3] = inside ? 255 : 0;
        }
      }
      pixels.push_back(p);
    }
  }
};

// Built on the first call and then shared, so generation happens before any timed frame and both
// renderers get identical data.
const Scene& TheScene() {
  static const Scene scene;
  return scene;
}

// Sums the time of all threads in the process, so a frame drawn by several threads can cost more
// CPU time than wall time.
double CpuSeconds() {
  timespec ts;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}
double WallSeconds() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

struct Figures {
  double medianCpuMs = 0, worstCpuMs = 0, medianWallMs = 0;
  double drawCalls = 0;
};
// Stay at zero when a benchmark is skipped or filtered out, which main uses to tell whether it
// ran.
Figures g_ours, g_peer;

// Runs frames and reports them; `frame` draws one frame up to glFinish.
template <class Frame>
Figures Measure(benchmark::State& state, Frame frame) {
  // These frames are drawn but not recorded, which keeps first-use costs such as lazy set-up out
  // of the worst figure.
  for (int i = 0; i < kWarmUpFrames; ++i) frame();
  std::vector<double> cpu, wall;
  for (auto _ : state) {
    const double c0 = CpuSeconds(), w0 = WallSeconds();
    frame();
    cpu.push_back((CpuSeconds() - c0) * 1000.0);
    wall.push_back((WallSeconds() - w0) * 1000.0);
  }
  Figures f;
  std::sort(cpu.begin(), cpu.end());
  std::sort(wall.begin(), wall.end());
  // With 120 frames this is index 60, the upper of the two middle values. At least one iteration
  // must have run, since an empty series has no element to read.
  f.medianCpuMs = cpu[cpu.size() / 2];
  f.worstCpuMs = cpu.back();
  f.medianWallMs = wall[wall.size() / 2];
  state.counters["cpu_median_ms"] = f.medianCpuMs;
  state.counters["cpu_worst_ms"] = f.worstCpuMs;
  state.counters["wall_median_ms"] = f.medianWallMs;
  return f;
}

void BM_SkarnelFrame(benchmark::State& state) {
  const Scene& scene = TheScene();
  glfwSetErrorCallback(VoGlfwGame::OnGlfwError);
  if (!glfwInit()) {
    state.SkipWithError("no display");
    return;
  }
  {
    VoGlfwGame host;
    // Turns off waiting for the display's refresh, as the vsync hint does for the peer.
    host.SetSwapInterval(0);
    host.SetDeviceWindow(kWidth, kHeight, VoGlfwGame::kFirstFlags);
    vo_graphics_Init();
    gxtkGraphics* device = new gxtkGraphics();
    vo_graphics_SetGraphicsDevice(device);
    std::vector<c_Image*> images;
    for (const std::vector<unsigned char>& p : scene.pixels) {
      gxtkSurface* surface = new gxtkSurface();
      // Each surface gets its own heap copy, because the scene's pixels are const and the other
      // benchmark reads them too.
      auto* bytes = static_cast<unsigned char*>(std::malloc(p.size()));
      std::copy(p.begin(), p.end(), bytes);
      surface->SetData(bytes, kSpriteSize, kSpriteSize, 4);
      surface->Bind();
      images.push_back((new c_Image())->p_Init(surface, 1, 0));
    }
    // Declared outside the frame function so that the last frame's count survives the measurement.
    int drawCalls = 0;
    g_ours = Measure(state, [&] {
      device->BeginRender();
      vo_graphics_BeginRender();
      device->Cls(0, 0, 0);
      for (const Sprite& s : scene.sprites) vo_graphics_DrawImage(images[s.texture], s.x, s.y, 0);
      // Matches the peer's alpha of 204, since 0.8 * 255 = 204.
      vo_graphics_SetAlpha(0.8f);
      for (const Rect& r : scene.rects) {
        vo_graphics_SetColor(r.r, r.g, r.b);
        vo_graphics_DrawRect(r.x, r.y, r.w, r.h);
      }
      vo_graphics_EndRender();
      device->EndRender();
      // Waits until the commands are carried out; otherwise the clocks would stop with drawing
      // still pending.
      glFinish();
      drawCalls = device->FrameStats().drawCalls;
    });
    g_ours.drawCalls = drawCalls;
    state.counters["draw_calls"] = drawCalls;
    // These globals outlive the block, so they are cleared while the host still exists.
    vo_graphics_device = nullptr;
    vo_graphics_context = nullptr;
  }
  glfwTerminate();
}
// A fixed count gives both renderers the same number of samples for the median and the worst
// frame.
BENCHMARK(BM_SkarnelFrame)->Iterations(kFrames)->Unit(benchmark::kMillisecond);

void BM_Sdl2Frame(benchmark::State& state) {
  const Scene& scene = TheScene();
  // The hints must be set before the renderer is created, which is when SDL reads them.
  SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
  // Lets SDL join consecutive draws that share a texture, so the peer is not held to one draw call
  // per sprite.
  SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    state.SkipWithError(SDL_GetError());
    return;
  }
  SDL_Window* window = SDL_CreateWindow("peer", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kWidth, kHeight,
                                        SDL_WINDOW_OPENGL);
  SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED) : nullptr;
  SDL_RendererInfo info{};
  // The driver hint is only a request, so the name is checked to keep another backend from being
  // measured as the peer.
  if (!renderer || SDL_GetRendererInfo(renderer, &info) != 0 || std::string(info.name) != "opengl") {
    state.SkipWithError("SDL2's OpenGL renderer is not available");
    SDL_Quit();
    return;
  }
  std::vector<SDL_Texture*> textures;
  for (const std::vector<unsigned char>& p : scene.pixels) {
    // The format names a packed 32-bit value; on a little-endian machine its bytes lie in memory
    // as R, G, B, A, the order the scene stores.
    SDL_Texture* t = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, kSpriteSize,
                                       kSpriteSize);
    SDL_UpdateTexture(t, nullptr, p.data(), kSpriteSize * 4);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeNearest);
    textures.push_back(t);
  }
  // Applies to filled rectangles, not to textures, which carry their own mode. Without it the
  // rectangles' alpha would have no effect.
  SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
  g_peer = Measure(state, [&] {
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    for (const Sprite& s : scene.sprites) {
      // The cast loses nothing, because the scene's coordinates are whole numbers.
      const SDL_Rect dst{static_cast<int>(s.x), static_cast<int>(s.y), kSpriteSize, kSpriteSize};
      SDL_RenderCopy(renderer, textures[s.texture], nullptr, &dst);
    }
    for (const Rect& r : scene.rects) {
      SDL_SetRenderDrawColor(renderer, r.r, r.g, r.b, 204);
      const SDL_FRect rect{r.x, r.y, r.w, r.h};
      SDL_RenderFillRectF(renderer, &rect);
    }
    // Batched draws wait in SDL's own queue, where glFinish cannot see them, so they must be
    // handed to OpenGL first.
    SDL_RenderFlush(renderer);
    glFinish();  // the renderer's context is current after its flush
  });
  // Taken down in reverse order of creation, since textures belong to the renderer and the
  // renderer to the window.
  for (SDL_Texture* t : textures) SDL_DestroyTexture(t);
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_Quit();
}
BENCHMARK(BM_Sdl2Frame)->Iterations(kFrames)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // Both medians must be above zero, which also keeps the division valid. A ratio below 1 means
  // less CPU time than the peer: 4 ms against 5 ms prints 0.80.
  if (g_ours.medianCpuMs > 0 && g_peer.medianCpuMs > 0) {
    std::printf("frame CPU time, median: skarnel %.2f ms, SDL2 %.2f ms, ratio %.2f (goal <= 1)\n", g_ours.medianCpuMs,
                g_peer.medianCpuMs, g_ours.medianCpuMs / g_peer.medianCpuMs);
    std::printf("frame CPU time, worst:  skarnel %.2f ms, SDL2 %.2f ms\n", g_ours.worstCpuMs, g_peer.worstCpuMs);
    std::printf("frame wall time, median: skarnel %.2f ms, SDL2 %.2f ms\n", g_ours.medianWallMs, g_peer.medianWallMs);
    std::printf("draw calls per frame: skarnel %.0f\n", g_ours.drawCalls);
  }
  return 0;
}

// The program links the host, which expects the module entry points.
int voInit() { return 0; }
int voMain() { return 0; }
