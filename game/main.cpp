// The skarnel program: defines the module initialiser and the entry that the host runs,
// and hands the process to the host. Until the application object exists, voMain
// installs no delegate, so the host starts up and returns without opening a window.
#include "host/glfw_game.h"

int voInit() { return 0; }

int voMain() { return 0; }

int main(int argc, char** argv) {
    VoLumoGame::Main(argc, argv);
    return 0;
}
