// vo_ZeroFill: memset for the edges, MADV_DONTNEED for the whole pages between them.
#include "runtime/zero_fill.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>

void vo_ZeroFill(void* p, std::size_t bytes) {
  if (bytes < kZeroFillPagesFrom) {
    std::memset(p, 0, bytes);
    return;
  }
  static const std::uintptr_t page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  const std::uintptr_t begin = reinterpret_cast<std::uintptr_t>(p);
  const std::uintptr_t end = begin + bytes;
  const std::uintptr_t first = (begin + page - 1) & ~(page - 1);
  const std::uintptr_t last = end & ~(page - 1);
  std::memset(p, 0, first - begin);
  std::memset(reinterpret_cast<void*>(last), 0, end - last);
  // A refusal leaves the pages as they were: they are written instead.
  if (madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED) != 0) {
    std::memset(reinterpret_cast<void*>(first), 0, last - first);
  }
}
