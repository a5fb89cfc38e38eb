// The host's picture decoding: a file opened by resource path and decoded by stb_image
// with the file's own channel count. The header is checked first, so a
// hostile size is refused before anything is allocated. Premultiplying and textures
// are the graphics layer's.
#include <stb_image.h>  // stbi_info_from_file, stbi_load_from_file

#include "host/image_data.h"

#include "host/file.h"
#include "host/glfw_game.h"
#include "runtime/gc.h"  // gc_ext_malloced

namespace {

constexpr int kMaxImageSide = 8192;  // larger pictures are refused unread

bool AcceptableSize(int w, int h, int channels) {
  return w > 0 && h > 0 && w <= kMaxImageSide && h <= kMaxImageSide && channels >= 1 && channels <= 4;
}

}  // namespace

unsigned char* VoDecodeImageFile(VoGame& host, const String& path, int* width, int* height, int* depth) {
  VoFile file(host.OpenFile(path, String("rb")));
  if (!file) return nullptr;
  int w = 0, h = 0, channels = 0;
  // Reads only the header and puts the file position back.
  if (!stbi_info_from_file(file.get(), &w, &h, &channels) || !AcceptableSize(w, h, channels)) return nullptr;
  unsigned char* data = stbi_load_from_file(file.get(), &w, &h, &channels, 0);
  if (!data) return nullptr;
  if (!AcceptableSize(w, h, channels)) {
    stbi_image_free(data);
    return nullptr;
  }
  gc_ext_malloced(w * h * channels);
  if (width) *width = w;
  if (height) *height = h;
  if (depth) *depth = channels;
  return data;
}

unsigned char* VoGlfwGame::LoadImageData(const String& path, int* width, int* height, int* depth) {
  return VoDecodeImageFile(*this, path, width, height, depth);
}
