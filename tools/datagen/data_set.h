// The complete data set: every file the game loads, generated into one directory.
#pragma once

#include <string>

namespace datagen {

// Writes all pictures, fonts, sounds and the tune under dir (creating folders as
// needed). Returns false, after saying which file failed, when a file cannot be written.
bool WriteDataSet(const std::string& dir);

}  // namespace datagen
