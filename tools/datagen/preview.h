// Contact sheets for reviewing the generated data: every sheet enlarged with each
// frame numbered, plus 640 × 480 mock-ups of a microgame scene and of the main menu,
// composed from the files in the data directory the way the game draws them.
#pragma once

#include <string>

namespace datagen {

bool WritePreview(const std::string& dataDir, const std::string& outDir);

}  // namespace datagen
