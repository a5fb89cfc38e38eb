// Resource paths: the "lumo:" scheme mapped to directories beside the program
// (VoGlfwGame::PathToFilePath, defined in host/resource_path.cpp) and the data module's
// rule that sends bare names to the data directory. Opening and reading files is
// host/file.h.
#pragma once

#include "runtime/string.h"

// Prefixes of the scheme; exact and case-sensitive.
inline constexpr const char* kSchemePrefix = "lumo:";
inline constexpr const char* kDataPrefix = "lumo://data/";
inline constexpr const char* kInternalPrefix = "lumo://internal/";
inline constexpr const char* kExternalPrefix = "lumo://external/";

// A path that names its own location (a scheme or drive prefix before the first "/",
// or one starting with "./" or "/") comes back unchanged; anything else becomes
// "lumo://data/" + path.
String vo_data_FixDataPath(const String& path);

// The directory holding the running executable, "/"-separated, without a trailing "/"
// ("." when the program's own path cannot be read).
String VoExecutableDir();

// The real path of a resource path against a base directory (the mapping without the
// host object): "lumo://data/x" -> base + "/data/x", "lumo://internal/x" -> base +
// "/internal/x", "lumo://external/x" -> base + "/external/x", other "lumo:" paths -> "",
// anything else unchanged. Builds fresh storage, so it may run on any thread.
String VoMapResourcePath(const String& path, const String& baseDir, const String& internalDir);
