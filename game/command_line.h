// The game's command line: "--version" and "--help" (also "-h") answer on standard
// output and end the program before any window opens; every other argument is
// ignored, so nothing else changes what the game does.
#pragma once

#include <string>

inline constexpr const char* kGameVersion = SKARNEL_VERSION;

// The text to print and the exit code when the arguments ask for one of the answers;
// false when the game is to run.
bool vo_mygame_CommandLineAnswer(int argc, const char* const* argv, std::string& text, int& exitCode);
