// The host's picture decoding: a file opened by resource path and decoded by stb_image
// with the file's own channel count. The header is checked first, so a
// hostile size is refused before anything is allocated. Premultiplying and textures
// are the graphics layer's. Pictures can also be decoded on a thread of their own
// (VoImageDecode), the file still read through the host on the asking thread.
#include <stb_image.h>  // stbi_info_from_file, stbi_load_from_file

#include "host/image_data.h"

#include <malloc.h>  // malloc_trim

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "host/file.h"
#include "host/glfw_game.h"
#include "runtime/gc.h"  // gc_ext_malloced

namespace {

constexpr int kMaxImageSide = 8192;  // larger pictures are refused unread
constexpr long kMaxImageFileBytes = 64L << 20;  // a larger file is not read into memory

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

// ---- decoding away from the main thread -------------------------------------------

struct VoImageDecode::Job {
  std::vector<unsigned char> file;  // the whole file, until decoded
  Finish finish = nullptr;
  std::atomic<bool> ready{false};
  unsigned char* data = nullptr;  // owned until taken
  int width = 0, height = 0, depth = 0;
  ~Job() { std::free(data); }
};

namespace {

// The one decoding thread, started with the first picture and stopped at exit. Jobs
// run in order; a job whose decode handle has gone still runs (its bytes are freed
// with the job).
class DecodeThread {
 public:
  void Push(std::shared_ptr<VoImageDecode::Job> job) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
    queue_.push_back(std::move(job));
    wake_.notify_one();
  }
  ~DecodeThread() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
      wake_.notify_one();
    }
    if (thread_.joinable()) thread_.join();
  }

 private:
  void Run() {
    for (;;) {
      std::shared_ptr<VoImageDecode::Job> job;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
        if (stop_) return;
        job = std::move(queue_.front());
        queue_.pop_front();
      }
      Decode(*job);
      job->ready.store(true, std::memory_order_release);
    }
  }

  static void Decode(VoImageDecode::Job& job) {
    int w = 0, h = 0, channels = 0;
    const int size = static_cast<int>(job.file.size());
    unsigned char* data = stbi_load_from_memory(job.file.data(), size, &w, &h, &channels, 0);
    std::vector<unsigned char>().swap(job.file);
    if (!data) return;
    if (!AcceptableSize(w, h, channels)) {
      stbi_image_free(data);
      return;
    }
    gc_ext_malloced(w * h * channels);
    if (job.finish) job.finish(data, w, h, channels);
    job.data = data;
    job.width = w;
    job.height = h;
    job.depth = channels;
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::shared_ptr<VoImageDecode::Job>> queue_;
  std::thread thread_;
  bool stop_ = false;
};

DecodeThread& TheDecodeThread() {
  static DecodeThread thread;
  return thread;
}

}  // namespace

VoImageDecode::~VoImageDecode() = default;

bool VoImageDecode::Ready() const { return job_->ready.load(std::memory_order_acquire); }

unsigned char* VoImageDecode::Take(int* width, int* height, int* depth) {
  if (!Ready()) return nullptr;
  unsigned char* data = job_->data;
  job_->data = nullptr;
  if (width) *width = job_->width;
  if (height) *height = job_->height;
  if (depth) *depth = job_->depth;
  return data;
}

std::unique_ptr<VoImageDecode> VoImageDecode::Done(unsigned char* data, int width, int height, int depth) {
  auto job = std::make_shared<Job>();
  job->data = data;
  job->width = data ? width : 0;
  job->height = data ? height : 0;
  job->depth = data ? depth : 0;
  job->ready.store(true);
  return std::make_unique<VoImageDecode>(std::move(job));
}

std::unique_ptr<VoImageDecode> VoImageDecode::Start(VoGame& host, const String& path, Finish finish) {
  VoFile file(host.OpenFile(path, String("rb")));
  if (!file) return Done(nullptr, 0, 0, 0);
  auto job = std::make_shared<Job>();
  // The header is checked here, before the bytes go to the other thread.
  int w = 0, h = 0, channels = 0;
  if (!stbi_info_from_file(file.get(), &w, &h, &channels) || !AcceptableSize(w, h, channels) ||
      std::fseek(file.get(), 0, SEEK_END) != 0) {
    return Done(nullptr, 0, 0, 0);
  }
  const long size = std::ftell(file.get());
  if (size <= 0 || size > kMaxImageFileBytes || std::fseek(file.get(), 0, SEEK_SET) != 0) return Done(nullptr, 0, 0, 0);
  job->file.resize(static_cast<size_t>(size));
  if (std::fread(job->file.data(), 1, job->file.size(), file.get()) != job->file.size()) return Done(nullptr, 0, 0, 0);
  job->finish = finish;
  TheDecodeThread().Push(job);
  return std::make_unique<VoImageDecode>(std::move(job));
}

std::unique_ptr<VoImageDecode> VoGlfwGame::DecodeImage(const String& path, VoImageDecode::Finish finish) {
  return VoImageDecode::Start(*this, path, finish);
}

void VoReleaseFreedMemory() { malloc_trim(0); }
