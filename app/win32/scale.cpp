/*
 * Reads the screen's vertical DPI, falling back to 96 without a usable value.
 */
#include "app/win32/scale.h"

#include "app/win32/gdi_handles.h"

Scale Scale::System() {
  const ScopedWindowDc screen = GetWindowDc(nullptr);
  int dpi = screen.valid() ? GetDeviceCaps(screen.get().dc, LOGPIXELSY) : 96;
  return Scale(dpi > 0 ? dpi : 96);
}
