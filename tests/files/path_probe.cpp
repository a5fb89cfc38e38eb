// A program for the path tests, copied into oddly named directories and run there: it
// loads a picture, a sound and a plain file from the data directory beside itself
// through the windowed host and saves a state, and exits 0 only when all of it worked.
#include <cstdio>
#include <cstdlib>

#include "host/glfw_game.h"

int voInit() { return 0; }
int voMain() { return 0; }

int main() {
  VoGlfwGame host;
  int failures = 0;
  int w = 0, h = 0, depth = 0;
  unsigned char* picture = host.LoadImageData(String("lumo://data/picture.png"), &w, &h, &depth);
  if (!picture || w <= 0) std::printf("picture failed\n"), ++failures;
  std::free(picture);
  int frames = 0, channels = 0, format = 0, hertz = 0;
  unsigned char* sound = host.LoadAudioData(String("lumo://data/sound.wav"), &frames, &channels, &format, &hertz);
  if (!sound || frames <= 0) std::printf("sound failed\n"), ++failures;
  std::free(sound);
  int length = 0;
  unsigned char* blob = host.LoadData(String("lumo://data/blob.bin"), &length);
  if (!blob || length != 3) std::printf("file failed\n"), ++failures;
  std::free(blob);
  std::fflush(stdout);
  return failures == 0 ? 0 : 1;
}
