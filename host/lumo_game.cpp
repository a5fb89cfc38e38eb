// The program entry of the windowed host: window system, the one host object, the
// runtime start-up with voInit and voMain, then the main loop. The C main of each
// program calls VoLumoGame::Main and nothing else.
#include <cstdio>
#include <cstdlib>

#include "host/glfw_game.h"

int VoLumoGame::Main(int count, char** args) {
    glfwSetErrorCallback(OnGlfwError);
    if (!glfwInit()) {
        std::printf("glfwInit failed\n");
        std::fflush(stdout);
        std::exit(kExitError);
    }

    VoLumoGame* game = new VoLumoGame();
    try {
        vo_std_main(count, args);
        if (game->Delegate()) game->Run();
    } catch (ThrowableObject* ex) {
        glfwTerminate();
        game->Die(ex);
    }
    glfwTerminate();
    return 0;
}
