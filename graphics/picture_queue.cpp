// The background picture queue: decode requests to the host, premultiplication on the
// host's decoding thread (it touches only the bytes), banded uploads on the main thread. Surfaces waiting in the
// queue are collector roots, so a collection between updates keeps them.
#include "graphics/picture_queue.h"

#include <deque>
#include <memory>

#include "host/game.h"
#include "host/image_data.h"     // VoImageDecode
#include "host/resource_path.h"  // vo_data_FixDataPath
#include "runtime/gc.h"

namespace {

struct Pending {
  int tag = 0;
  std::unique_ptr<VoImageDecode> decode;  // null once taken
  gc_root<gxtkSurface> surface;           // set once decoded
  bool failed = false;
  bool uploaded = false;
};

std::deque<Pending>& Queue() {
  static std::deque<Pending> queue;
  return queue;
}

// Takes the bytes of a finished decode into a new surface.
void Receive(Pending& p) {
  if (!p.decode || !p.decode->Ready()) return;
  int width = 0, height = 0, depth = 0;
  unsigned char* data = p.decode->Take(&width, &height, &depth);
  p.decode.reset();
  if (!data) {
    p.failed = true;
    return;
  }
  gxtkSurface* surface = new gxtkSurface();
  surface->SetPremultipliedData(data, width, height, depth);
  p.surface = surface;
}

}  // namespace

void vo_graphics_QueuePicture(const String& path, int tag) {
  Pending& p = Queue().emplace_back();
  p.tag = tag;
  VoGame* host = VoGame::_game;
  if (host) p.decode = host->DecodeImage(vo_data_FixDataPath(path), &gxtkSurface::Premultiply);
  if (!p.decode) p.failed = true;
}

void vo_graphics_PicturesStep() {
  // The band goes to the oldest picture still uploading, so pictures finish in order.
  int budget = kPictureBandBytes;
  for (Pending& p : Queue()) {
    Receive(p);
    if (p.failed || p.uploaded) continue;
    if (!p.surface) break;  // still decoding: later ones wait for it
    if (budget <= 0) break;
    gxtkSurface* s = p.surface.get();
    p.uploaded = s->UploadStep(budget);
    budget = 0;
  }
}

bool vo_graphics_TakePicture(int* tag, gxtkSurface** surface) {
  std::deque<Pending>& queue = Queue();
  if (queue.empty()) return false;
  Pending& p = queue.front();
  if (!p.failed && !p.uploaded) return false;
  if (tag) *tag = p.tag;
  if (surface) *surface = p.failed ? nullptr : p.surface.get();
  queue.pop_front();
  return true;
}

int vo_graphics_PicturesPending() { return static_cast<int>(Queue().size()); }

void vo_graphics_ClearPictures() { Queue().clear(); }
