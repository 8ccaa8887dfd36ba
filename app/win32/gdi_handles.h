// The owners of the GDI objects the window uses.
#pragma once

#include <windows.h>

#include "platform/unique_handle.h"

// A font made with CreateFontW.
struct FontTraits {
  using Value = HFONT;
  static Value None() { return nullptr; }
  static bool Valid(Value font) { return font != nullptr; }
  static void Close(Value font) { DeleteObject(font); }
};
using ScopedFont = UniqueHandle<FontTraits>;

// A window's device context from GetDC, given back to that window; a null
// window stands for the screen.
struct WindowDc {
  HWND window;
  HDC dc;
};

struct WindowDcTraits {
  using Value = WindowDc;
  static Value None() { return {nullptr, nullptr}; }
  static bool Valid(Value held) { return held.dc != nullptr; }
  static void Close(Value held) { ReleaseDC(held.window, held.dc); }
};
using ScopedWindowDc = UniqueHandle<WindowDcTraits>;

inline ScopedWindowDc GetWindowDc(HWND window) { return ScopedWindowDc(WindowDc{window, GetDC(window)}); }
