// A small program run as a child by the host's process tests. Its first argument picks
// the application it installs: "throw-update" throws from its first update,
// "throw-main" throws from voMain, "no-delegate" installs none. Every event it gets is
// printed, so the parent sees that nothing runs after an uncaught exception.
#include <cstring>

#include "host/glfw_game.h"

namespace {

class ProbeException : public ThrowableObject {};

class ProbeDelegate : public VoGameDelegate {
 public:
    void StartGame() override { voPrint(String("start")); }
    void RenderGame() override { voPrint(String("render")); }
    void UpdateGame() override {
        voPrint(String("update"));
        throw new ProbeException();
    }
};

bool Mode(const char* name) { return argc > 1 && std::strcmp(argv[1], name) == 0; }

}  // namespace

int voInit() { return 0; }

int voMain() {
    if (Mode("throw-main")) throw new ProbeException();
    if (Mode("throw-update")) VoGame::_game->SetDelegate(new ProbeDelegate());
    voPrint(String("main done"));
    return 0;
}

int main(int argc, char** argv) {
    VoLumoGame::Main(argc, argv);
    voPrint(String("returned"));
    return 0;
}
