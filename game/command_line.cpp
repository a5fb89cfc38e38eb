// Answers to "--version" and "--help": the first of them among the arguments wins.
#include "game/command_line.h"

#include <cstring>

namespace {

// The text is fixed, so the key list and the count of fourteen microgames need editing by hand
// when the keys or the microgame table change.
constexpr const char kHelp[] =
    "Usage: skarnel [--help] [--version]\n"
    "\n"
    "Skarnel, an arcade game: an endless run of fourteen microgames of a few seconds each,\n"
    "with glitches corrupting the picture.\n"
    "\n"
    "  -h, --help     print this help and exit\n"
    "      --version  print the version and exit\n"
    "\n"
    "Keys: arrows or W A S D move, Z, J, Space or Enter act, Escape goes back,\n"
    "F11 or Alt+Enter toggles full screen, F4 quits.\n"
    "\n"
    "The game reads its data from the data folder beside the program and keeps its\n"
    "state in the file .lumostate in the working directory; the installed launcher runs it\n"
    "from ${XDG_DATA_HOME:-~/.local/share}/skarnel. SKARNEL_SCORE_KEYWORD sets the keyword\n"
    "shared with the score server.\n";

}  // namespace

// Scanning starts at 1 because argv[0] is the program name. Both outputs are written only on a
// true result; with "-h --version" the help text is returned and the second argument is never
// looked at.
bool vo_mygame_CommandLineAnswer(int argc, const char* const* argv, std::string& text, int& exitCode) {
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    // strcmp must not be given a null pointer.
    if (!a) continue;
    // The whole argument has to match, case included, so "--version=1" falls through.
    if (std::strcmp(a, "--version") == 0) {
      text = std::string("skarnel ") + kGameVersion + "\n";
      exitCode = 0;
      return true;
    }
    if (std::strcmp(a, "--help") == 0 || std::strcmp(a, "-h") == 0) {
      text = kHelp;
      exitCode = 0;
      return true;
    }
  }
  return false;
}
