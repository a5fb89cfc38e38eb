// Float-to-int conversion for values that come from data (positions, scores, random
// draws, drawing rectangles): truncation toward zero that is defined for every input.
#pragma once

#include <cmath>
#include <limits>

// Truncated toward zero; NaN gives 0 and values outside the int range saturate (a
// plain cast of those is undefined behaviour). A float converts to double exactly, so
// float arguments saturate at the same bounds.
inline int voTruncToInt(double v) {
    if (std::isnan(v)) return 0;
    if (v >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    if (v <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}
