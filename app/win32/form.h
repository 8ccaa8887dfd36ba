// A fixed-size top-level window laid out for 96 DPI and scaled once to the
// system DPI when it is made. Subclasses place their controls and handle
// their messages.
#pragma once

#include <windows.h>

#include "app/win32/scale.h"

struct FormSpec {
  const wchar_t* className;
  const wchar_t* caption;
  const wchar_t* iconName;  // group icon resource of the executable
  int clientWidth;          // at 96 DPI
  int clientHeight;
};

class Form {
 public:
  Form(const Form&) = delete;
  Form& operator=(const Form&) = delete;

  HWND handle() const { return window_; }
  const Scale& scale() const { return scale_; }

 protected:
  explicit Form(Scale scale) : scale_(scale) {}
  virtual ~Form();

  // Makes the window, hidden: single fixed border, close and minimise buttons
  // (maximise greyed), button-face background, centred on the screen.
  // False when Windows refuses.
  bool Create(HINSTANCE instance, const FormSpec& formSpec);
  // Messages of the window once it exists; the default is Windows' own handling.
  virtual LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  Scale scale_;
  HWND window_ = nullptr;
};
