// Picture decoding for the host's LoadImageData: opens the file through the host (so
// resource paths apply), decodes it with stb_image and reports the bytes to the
// collector. Shared by every host that decodes pictures; it makes no OpenGL call.
#pragma once

#include <memory>

#include "host/game.h"

// Rows top to bottom, `depth` bytes per pixel (the file's own channel count, 1 to 4);
// null for a file that cannot be opened or decoded, or one wider or taller than the
// host accepts. The caller frees the buffer.
unsigned char* VoDecodeImageFile(VoGame& host, const String& path, int* width, int* height, int* depth);

// Hands the memory freed since the pictures were decoded (the decoding thread's arena
// keeps it otherwise) back to the system; for the end of a batch of pictures.
void VoReleaseFreedMemory();

// A picture decoded away from the main thread, so a large one never stalls an update.
// The file is read whole on the thread that asks (through the host, so resource paths
// apply); the decoding and the optional `finish` pass over the pixels run on the
// host's one decoding thread, pictures in the order they were asked for.
class VoImageDecode {
 public:
  // Runs on the decoding thread over the decoded bytes (premultiplying, for instance).
  using Finish = void (*)(unsigned char* data, int width, int height, int depth);

  struct Job;  // shared by the asking thread and the decoding thread
  explicit VoImageDecode(std::shared_ptr<Job> job) : job_(std::move(job)) {}
  ~VoImageDecode();  // the bytes not taken are freed, now or when decoding ends
  VoImageDecode(const VoImageDecode&) = delete;
  VoImageDecode& operator=(const VoImageDecode&) = delete;

  // True once decoding has finished, well or not.
  bool Ready() const;
  // After Ready: the bytes as VoDecodeImageFile gives them (the caller frees them), or
  // null for a picture that could not be decoded. Only the first call gets them.
  unsigned char* Take(int* width, int* height, int* depth);

  // A decode that is finished at once: the bytes (or null) given here.
  static std::unique_ptr<VoImageDecode> Done(unsigned char* data, int width, int height, int depth);
  // Reads the file now and queues its decoding; a file that cannot be read, or whose
  // header shows no acceptable picture, gives a decode that is done and empty.
  static std::unique_ptr<VoImageDecode> Start(VoGame& host, const String& path, Finish finish);

 private:
  std::shared_ptr<Job> job_;
};
