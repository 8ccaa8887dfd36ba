// Sizes given for 96 DPI, turned into pixels at the system DPI once, when the
// window is made.
#pragma once

#include <windows.h>

class Scale {
 public:
  explicit Scale(int dpi) : dpi_(dpi) {}
  // The DPI of the screen that the process sees (the system DPI for a DPI-aware process).
  static Scale System();

  // Rounded to the nearest pixel, halves away from zero.
  int operator()(int pixelsAt96) const { return MulDiv(pixelsAt96, dpi_, 96); }
  int dpi() const { return dpi_; }

 private:
  int dpi_;
};
