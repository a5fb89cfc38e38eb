// The operator's commands beside serving: `skarnel-scores backup` (a consistent copy
// of an SQLite database while a server writes to it) and `skarnel-scores
// remove-player` (a player's rows off every board). Serving itself is main.cpp's.
#pragma once

namespace scores {

// True when `word` (the program's first argument) names one of these commands.
bool IsAdminCommand(const char* word);
// Runs the command named by argv[1]; the exit status: 0 done, 1 failed, 2 a usage error.
int RunAdminCommand(int argc, char** argv);

}  // namespace scores
