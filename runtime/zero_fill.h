// Zeroing large blocks without making them resident: the whole pages inside a block are
// handed back to the kernel, which gives zero-filled pages on their next touch, so a
// big array that is cleared but hardly used costs no memory. Small blocks and the
// partial pages at either end are written with memset. Only for heap memory (private,
// anonymous): never for a file mapping or memory shared with another process.
#pragma once

#include <cstddef>

// Blocks smaller than this are always written with memset.
inline constexpr std::size_t kZeroFillPagesFrom = 256 * 1024;

// Every byte of [p, p + bytes) reads 0 afterwards.
void vo_ZeroFill(void* p, std::size_t bytes);
