// A sheet: equally sized frames laid out in a grid, read left to right and top to
// bottom, which is how the game's image loader cuts frames from a picture.
#pragma once

#include <initializer_list>

#include "tools/datagen/canvas.h"

namespace datagen {

class Sheet {
 public:
  Sheet(int frameWidth, int frameHeight, int frameCount, int columns)
      : fw_(frameWidth), fh_(frameHeight), count_(frameCount), columns_(columns),
        canvas_(frameWidth * columns, frameHeight * ((frameCount + columns - 1) / columns)) {}

  int frameWidth() const { return fw_; }
  int frameHeight() const { return fh_; }
  int frameCount() const { return count_; }
  int FrameX(int n) const { return (n % columns_) * fw_; }
  int FrameY(int n) const { return (n / columns_) * fh_; }

  // Places a picture centred in frame n (it is clipped to the frame).
  void PutCentred(int n, const Canvas& art) {
    Put(n, art, (fw_ - art.width()) / 2, (fh_ - art.height()) / 2);
  }
  // Places a picture at offset (dx, dy) inside frame n, clipped to the frame.
  void Put(int n, const Canvas& art, int dx, int dy) {
    for (int y = 0; y < art.height(); ++y)
      for (int x = 0; x < art.width(); ++x) {
        const int fx = dx + x, fy = dy + y;
        if (fx < 0 || fy < 0 || fx >= fw_ || fy >= fh_) continue;
        const Rgba c = art.Get(x, y);
        if (c.a) canvas_.Blend(FrameX(n) + fx, FrameY(n) + fy, c);
      }
  }
  Canvas Frame(int n) const { return canvas_.Crop(FrameX(n), FrameY(n), fw_, fh_); }
  void SetFrame(int n, const Canvas& art) {
    canvas_.FillRect(FrameX(n), FrameY(n), fw_, fh_, kClear);
    Put(n, art, 0, 0);
  }
  // Frames first, first + 1, ... drawn by the painters, one each, in that order.
  void SetFrames(int first, std::initializer_list<Canvas (*)()> painters) {
    for (Canvas (*paint)() : painters) SetFrame(first++, paint());
  }

  Canvas& canvas() { return canvas_; }
  const Canvas& canvas() const { return canvas_; }

 private:
  int fw_, fh_, count_, columns_;
  Canvas canvas_;
};

}  // namespace datagen
