// The command line and environment of skarnel-scores.
#pragma once

#include <string>

#include "server/score_server.h"

namespace scores {

inline constexpr const char kServerVersion[] = "1.0.0";
inline constexpr const char kKeywordVariable[] = "SKARNEL_SCORE_KEYWORD";

struct CommandLine {
  ServerOptions server;
  std::string database = "./scores.db";
  bool help = false;
  bool version = false;
};

// Fills `out` from the arguments; false with `error` set for anything it does not
// understand. The keyword comes from SKARNEL_SCORE_KEYWORD when it is set and not
// empty, else it is the game's built-in one.
bool ParseCommandLine(int argc, const char* const* argv, CommandLine* out, std::string* error);
// Splits "host:port" ("[v6]:port" too); false when malformed.
bool ParseListen(const std::string& text, std::string* host, int* port);
std::string Usage();

}  // namespace scores
