// The four kinds of control that the main window uses, made with plain Win32
// classes, and the fonts they draw with.
#pragma once

#include <windows.h>

#include "app/win32/gdi_handles.h"
#include "app/win32/scale.h"

struct FontSpec {
  const wchar_t* face;
  int height;  // character height in pixels at 96 DPI
  bool bold;
  BYTE charset;
};

ScopedFont MakeFont(const FontSpec& fontSpec, const Scale& scale);

// Pixel rectangle on the parent's client area, at the system DPI.
struct Box {
  int left, top, width, height;
};

// A static text whose box fits its text in that font; a disabled one shows greyed.
HWND MakeLabel(HWND parent, int id, const wchar_t* text, int left, int top, HFONT font, bool enabled);
// A frame without caption; the controls inside it are siblings placed over it.
HWND MakeGroupBox(HWND parent, int id, const Box& box, HFONT font);
HWND MakeCheckBox(HWND parent, int id, const wchar_t* text, const Box& box, HFONT font);
HWND MakePushButton(HWND parent, int id, const wchar_t* text, const Box& box, HFONT font, bool enabled);
