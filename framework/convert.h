// Float-to-int conversion for values that come from game data (positions, scores,
// random draws): truncation toward zero that is defined for every input.
#pragma once

#include <cmath>
#include <limits>

namespace kelp {

// Truncated toward zero; NaN gives 0 and values outside the int range saturate
// (a plain cast of those is undefined behaviour).
inline int TruncToInt(double v) {
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0) return std::numeric_limits<int>::max();
    if (v <= -2147483648.0) return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

}  // namespace kelp
