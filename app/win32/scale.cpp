#include "app/win32/scale.h"

Scale Scale::System() {
  HDC screen = GetDC(nullptr);
  int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
  if (screen) ReleaseDC(nullptr, screen);
  return Scale(dpi > 0 ? dpi : 96);
}
