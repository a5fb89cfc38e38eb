// libFuzzer target for pictures: the host's decoding (header check, then stb_image),
// the surface that takes the pixels (premultiplying them), and the frame layouts the
// loaders cut from it, a strip and a grid whose sizes come from the input's last bytes.
// Every frame must lie inside the surface, and only a single frame covering all of it
// may carry the full-frame flag.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>

#include "graphics/image.h"
#include "graphics/surface.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

constexpr int kMaxFrames = 1024;

void CheckFrames(c_Image* image, gxtkSurface* surface) {
  for (int i = 0; i < image->m_frames.Length(); ++i) {
    const c_Frame* f = image->m_frames[i];
    FUZZ_CHECK(f->m_x >= 0 && f->m_y >= 0);
    FUZZ_CHECK(f->m_x + image->m_width <= surface->Width());
    FUZZ_CHECK(f->m_y + image->m_height <= surface->Height());
  }
  const bool whole = image->m_frames.Length() == 1 && image->m_frames[0]->m_x == 0 &&
                     image->m_frames[0]->m_y == 0 && image->m_width == surface->Width() &&
                     image->m_height == surface->Height();
  FUZZ_CHECK(((image->m_flags & kImageFullFrame) != 0) == whole);
}

// Layout flags that leave a frame at least one pixel wide and high.
int Flags(FuzzedDataProvider& in, int frameWidth, int frameHeight) {
  int flags = in.ConsumeIntegral<uint8_t>() & (kImageMidHandle | kImageXPadding | kImageYPadding);
  if (frameWidth < 3) flags &= ~kImageXPadding;
  if (frameHeight < 3) flags &= ~kImageYPadding;
  return flags;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::FuzzHost& host = fuzz::Host();
  host.SetInput(data, size);
  int width = 0, height = 0, depth = 0;
  unsigned char* pixels = host.LoadImageData(String("fuzz.png"), &width, &height, &depth);
  if (pixels) {
    FUZZ_CHECK(width > 0 && height > 0 && depth >= 1 && depth <= 4);
    auto* surface = new gxtkSurface();
    surface->SetData(pixels, width, height, depth);  // takes the pixels
    FUZZ_CHECK(surface->Width() == width && surface->Height() == height);

    FuzzedDataProvider in(data, size);
    const int strip = in.ConsumeIntegralInRange(1, std::min(width, kMaxFrames));
    c_Image* a = (new c_Image())->m_new()->p_Init(surface, strip, Flags(in, width / strip, height));
    FUZZ_CHECK(a->m_frames.Length() == strip);
    CheckFrames(a, surface);

    const int fw = in.ConsumeIntegralInRange(1, width);
    const int fh = in.ConsumeIntegralInRange(1, height);
    const int fit = static_cast<int>(std::min<int64_t>(int64_t(width / fw) * (height / fh), kMaxFrames));
    const int count = in.ConsumeIntegralInRange(0, fit);
    c_Image* b = (new c_Image())->m_new()->p_Init2(surface, 0, 0, fw, fh, count, Flags(in, fw, fh), nullptr, 0, 0,
                                                   width, height);
    FUZZ_CHECK(b->m_frames.Length() == count);
    CheckFrames(b, surface);
  }
  host.gc_collect();
  return 0;
}
