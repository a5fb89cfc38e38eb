// The skarnel program: the module initialiser and the entry the host runs, which
// create every module's globals and the one game object, then hand the process to the
// windowed host's main loop; "--version" and "--help" answer without a window.
#include <cstdio>
#include <string>

#include "game/command_line.h"
#include "game/my_game.h"
#include "host/glfw_game.h"

int voInit() {
  vo_mygame_InitModules();
  return 0;
}

int voMain() {
  (new c_MyGame())->m_new();
  return 0;
}

int main(int argc, char** argv) {
  std::string answer;
  int exitCode = 0;
  if (vo_mygame_CommandLineAnswer(argc, argv, answer, exitCode)) {
    std::fputs(answer.c_str(), stdout);
    return exitCode;
  }
  VoLumoGame::Main(argc, argv);
  return 0;
}
