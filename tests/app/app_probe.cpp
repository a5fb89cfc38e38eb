// A whole program on the real host, application layer and framework: an application
// that only empties the draw queue, runs the world update and replays the queue, over
// an opaque background of kProbeBackground. The screenshot test reads its window back
// and ends it with F4, which the world update answers.
#include "framework/globals.h"
#include "framework/screen.h"
#include "framework/world.h"
#include "graphics/context.h"
#include "app/app.h"
#include "host/glfw_game.h"
#include "runtime/random.h"
#include "tests/app/app_probe.h"

namespace {

class ProbeApp : public c_App {
 public:
  int p_OnCreate() override {
    vo_app_SetUpdateRate(60);
    vo_kelp_SetCLSCol(kProbeRed, kProbeGreen, kProbeBlue, 1);
    // Shown as it is from the first frame: the world update would ease towards it.
    for (int i = 0; i < 3; ++i) vo_kelp_KELP_DrawStyle[kStyleBgRed + i] = vo_kelp_KELP_DrawStyle[kStyleBgTargetRed + i];
    vo_kelp_ResetDraw();
    return 0;
  }
  int p_OnUpdate() override {
    vo_kelp_Sprtup = 0;
    vo_kelp_ResetDraw();
    vo_kelp_UpdateWorld();
    vo_kelp_Buffer();
    return 0;
  }
  int p_OnRender() override {
    vo_kelp_RenderWorld();
    return 0;
  }
};

}  // namespace

int voInit() {
  vo_app_Init();
  vo_graphics_Init();
  vo_random_Seed = kRandomInitialSeed;
  vo_kelp_Init();
  return 0;
}

int voMain() {
  (new ProbeApp())->m_new();
  return 0;
}

int main(int argc, char** argv) {
  VoLumoGame::Main(argc, argv);
  return 0;
}
