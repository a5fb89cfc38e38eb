// Ogg Vorbis output through libvorbisenc with fixed settings (quality, stream serial
// number, comments), so that the same samples always give the same bytes.
#pragma once

#include <string>
#include <vector>

namespace datagen {

bool WriteOggVorbis(const std::string& path, const std::vector<float>& left, const std::vector<float>& right,
                    int rate, const std::string& title);

}  // namespace datagen
