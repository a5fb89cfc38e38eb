// Reads text back from a draw queue: consecutive glyph records of the font slot with
// the same line, colour and size and no wide jump to the right form one run. Spaces queue no glyph, so they do not
// appear in a run's text ("Enter Name" reads "EnterName").
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "framework/globals.h"

struct TextRun {
  std::string text;
  float firstX = 0, lastX = 0, y = 0;
  float r = 0, g = 0, b = 0, alpha = 0, size = 0;
  float MidX() const { return (firstX + lastX) / 2; }
};

inline std::vector<TextRun> QueuedText(const Array<float>& queue, int records, int font) {
  std::vector<TextRun> runs;
  for (int n = 0; n < records; ++n) {
    const float* rec = &queue[n * kRecordFloats];
    if (static_cast<int>(rec[kRecCommand]) != kCmdImage || static_cast<int>(rec[kRecSlot]) != font) continue;
    const char ch = static_cast<char>(static_cast<int>(rec[kRecFrame]) + 32);
    TextRun* last = runs.empty() ? nullptr : &runs.back();
    const bool same = last && std::fabs(last->y - rec[kRecY]) < 0.01f && last->r == rec[1] && last->g == rec[2] &&
                      last->b == rec[3] && last->alpha == rec[0] && last->size == rec[kStyleSizeX] &&
                      rec[kRecX] >= last->lastX && rec[kRecX] - last->lastX <= 64 * rec[kStyleSizeX];
    if (!same) {
      runs.push_back(TextRun{std::string(), rec[kRecX], rec[kRecX], rec[kRecY], rec[1], rec[2], rec[3], rec[0],
                             rec[kStyleSizeX]});
      last = &runs.back();
    }
    last->text += ch;
    last->lastX = rec[kRecX];
  }
  return runs;
}

// The run whose text is `text`, or null.
inline const TextRun* FindRun(const std::vector<TextRun>& runs, const std::string& text) {
  for (const TextRun& r : runs) {
    if (r.text == text) return &r;
  }
  return nullptr;
}
