/*
 * Creates the main window's child controls from the plain Win32 classes, each visible, tagged with
 * its numeric id and drawn in the font it is given. A label's box is measured from its text in
 * that font before it is created; every other control takes the box it is handed.
 */
#include "app/win32/controls.h"

namespace {

HWND MakeControl(HWND parent, const wchar_t* className, DWORD style, int id, const wchar_t* text,
                 const Box& box, HFONT font) {
  // The control id travels in the menu-handle slot, which is how a child window carries its id;
  // the instance is taken from the parent.
  HWND control = CreateWindowExW(0, className, text, WS_CHILD | WS_VISIBLE | style, box.left, box.top,
                                 box.width, box.height, parent,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                 reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(parent, GWLP_HINSTANCE)),
                                 nullptr);
  // FALSE leaves redrawing to the first paint; the control does not take ownership of the font, so
  // the font must outlive the control.
  if (control) SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  return control;
}

}  // namespace

ScopedFont MakeFont(const FontSpec& fontSpec, const Scale& scale) {
  // A negative height asks for the character height, not the cell height.
  return ScopedFont(CreateFontW(-scale(fontSpec.height), 0, 0, 0, fontSpec.bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE,
                                FALSE, fontSpec.charset, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                DEFAULT_PITCH | FF_DONTCARE, fontSpec.face));
}

HWND MakeLabel(HWND parent, int id, const wchar_t* text, int left, int top, HFONT font, bool enabled) {
  SIZE size{};
  // When no device context is had, the size stays zero and the label is made with an empty box.
  if (const ScopedWindowDc held = GetWindowDc(parent); held.valid()) {
    const HDC dc = held.get().dc;
    HGDIOBJ old = SelectObject(dc, font);
    RECT bounds{};
    // DT_CALCRECT only measures: bounds grows from zero to the text's extent and nothing is drawn.
    DrawTextW(dc, text, -1, &bounds, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    size = {bounds.right - bounds.left, bounds.bottom - bounds.top};
    SelectObject(dc, old);
  }
  DWORD style = SS_LEFT | SS_NOPREFIX | (enabled ? 0 : WS_DISABLED);
  return MakeControl(parent, L"STATIC", style, id, text, {left, top, size.cx, size.cy}, font);
}

HWND MakeGroupBox(HWND parent, int id, const Box& box, HFONT font) {
  return MakeControl(parent, L"BUTTON", BS_GROUPBOX | WS_GROUP, id, L"", box, font);
}

HWND MakeCheckBox(HWND parent, int id, const wchar_t* text, const Box& box, HFONT font) {
  return MakeControl(parent, L"BUTTON", BS_AUTOCHECKBOX | WS_TABSTOP, id, text, box, font);
}

HWND MakePushButton(HWND parent, int id, const wchar_t* text, const Box& box, HFONT font, bool enabled) {
  DWORD style = BS_PUSHBUTTON | WS_TABSTOP | (enabled ? 0 : WS_DISABLED);
  return MakeControl(parent, L"BUTTON", style, id, text, box, font);
}
