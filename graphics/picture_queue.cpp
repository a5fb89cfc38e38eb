// The background picture queue: decode requests to the host, premultiplication on the
// host's decoding thread (it touches only the bytes), then the texture made and filled
// on the host's OpenGL worker (a context sharing the game's), or, on a host without
// one, uploaded in bands on the main thread. Surfaces waiting in the queue are
// collector roots, so a collection between updates keeps them. A finished picture keeps
// its bytes in its texture only (gxtkSurface::KeepPixelsInTexture).
#include "graphics/picture_queue.h"

#include <GL/gl.h>
#include <sched.h>

#include <atomic>
#include <deque>
#include <memory>

#include "host/game.h"
#include "host/glfw_game.h"     // glfwGraphicsSeq
#include "host/image_data.h"     // VoImageDecode
#include "host/resource_path.h"  // vo_data_FixDataPath
#include "runtime/gc.h"

namespace {

// A texture being made on the OpenGL worker; the surface's bytes are read there until
// `done`, so the surface stays in the queue (and its bytes in place) until then.
struct Upload {
  std::atomic<bool> done{false};
  unsigned texture = 0;
  int texWidth = 0, texHeight = 0;
  int seq = 0;  // glfwGraphicsSeq when posted: a newer window makes the texture useless
};

struct Pending {
  int tag = 0;
  std::unique_ptr<VoImageDecode> decode;  // null once taken
  gc_root<gxtkSurface> surface;           // set once decoded
  std::shared_ptr<Upload> upload;         // on the worker, when there is one
  bool failed = false;
  bool uploaded = false;
  bool banded = false;  // no worker: bands on the main thread

  Pending() = default;
  Pending(const Pending&) = delete;
  ~Pending() {
    // The worker always finishes a job; its bytes must outlive it.
    while (upload && !upload->done.load(std::memory_order_acquire)) sched_yield();
  }
};

// Hands the surface's texture to the OpenGL worker; false when the host has none.
bool PostUpload(Pending& p) {
  VoGame* host = VoGame::_game;
  gxtkSurface* s = p.surface.get();
  if (!host || glfwGraphicsSeq == 0 || !s->m_data) return false;
  auto upload = std::make_shared<Upload>();
  upload->seq = glfwGraphicsSeq;
  const unsigned char* data = s->m_data;
  const int width = s->m_width, height = s->m_height, format = s->m_format;
  const bool posted = host->PostGraphicsJob([upload, data, width, height, format] {
    upload->texture = gxtkSurface::NewTexture(width, height, format, &upload->texWidth, &upload->texHeight);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, static_cast<GLenum>(format), GL_UNSIGNED_BYTE, data);
    glFinish();  // the texture is complete before the game's context uses it
    upload->done.store(true, std::memory_order_release);
  });
  if (posted) p.upload = std::move(upload);
  return posted;
}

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
  // Without a worker, the band goes to the oldest picture still uploading, so pictures
  // finish in order.
  int budget = kPictureBandBytes;
  for (Pending& p : Queue()) {
    Receive(p);
    if (p.failed || p.uploaded || !p.surface) continue;
    gxtkSurface* s = p.surface.get();
    if (!p.banded && !p.upload && !PostUpload(p)) p.banded = true;
    if (p.upload) {
      if (!p.upload->done.load(std::memory_order_acquire)) continue;
      if (p.upload->seq == glfwGraphicsSeq) {
        s->AdoptTexture(p.upload->texture, p.upload->seq, p.upload->texWidth, p.upload->texHeight);
        s->KeepPixelsInTexture();  // the decoded bytes go: the texture is their copy
        p.uploaded = true;
      }
      p.upload.reset();  // made for a window that has gone: post it again
      continue;
    }
    if (budget <= 0) continue;
    p.uploaded = s->UploadStep(budget);
    if (p.uploaded) s->KeepPixelsInTexture();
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
  // The last of a batch: its decoded bytes are freed, and so is the decoding's scratch.
  if (queue.empty()) VoReleaseFreedMemory();
  return true;
}

int vo_graphics_PicturesPending() { return static_cast<int>(Queue().size()); }

void vo_graphics_ClearPictures() { Queue().clear(); }
