// The math module: integer and float absolute value and maximum, and trigonometry in
// degrees. Other small helpers (min, sign, clamp) are written inline by callers.
#pragma once

#include <cmath>

inline constexpr float D2R = 0.0174532924f;  // pi / 180 in single precision
inline constexpr float R2D = 57.2957802f;    // 180 / pi in single precision

// x if x >= 0, else -x; the most negative int comes back unchanged.
inline int vo_math_Abs(int x) { return x >= 0 ? x : static_cast<int>(0u - static_cast<unsigned>(x)); }
inline float vo_math_Abs2(float x) { return x < 0 ? -x : x; }
inline int vo_math_Max(int a, int b) { return a > b ? a : b; }
inline float vo_math_Max2(float a, float b) { return a > b ? a : b; }  // b when either is NaN
inline int vo_math_Min(int a, int b) { return a < b ? a : b; }
inline float vo_math_Min2(float a, float b) { return a < b ? a : b; }

// Angles in degrees; the conversion is done in single precision, the function in double.
inline float vo_math_Sin(float degrees) { return static_cast<float>(std::sin(static_cast<double>(degrees * D2R))); }
inline float vo_math_Cos(float degrees) { return static_cast<float>(std::cos(static_cast<double>(degrees * D2R))); }
inline float vo_math_ATan2(float y, float x) {
  return static_cast<float>(std::atan2(static_cast<double>(y), static_cast<double>(x))) * R2D;
}
