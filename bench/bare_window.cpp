// The yardstick for start-to-window: the installer's window as the user sees
// it (same manifest, size, fonts, texts and controls, scaled to the system
// DPI the same way), made by a program that does nothing else: no package,
// no registry, no record, no library loads of its own.
#include <windows.h>

#include "app/win32/gdi_handles.h"

namespace {

// Set once at the start of wWinMain, before any size is scaled.
int dpi = 96;
// Rounds as the installer's scaling does: S(283) at 120 DPI is 354, from 353.75.
int S(int value) { return MulDiv(value, dpi, 96); }

// A negative height asks for the character height, as in the installer's fonts.
ScopedFont Font(const wchar_t* face, int height, bool bold, BYTE charset) {
  return ScopedFont(CreateFontW(-S(height), 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE, charset, OUT_DEFAULT_PRECIS,
                     CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, face));
}

void Control(HWND parent, const wchar_t* className, DWORD style, int id, const wchar_t* text, int left, int top,
             int width, int height, HFONT font) {
  HWND control = CreateWindowExW(0, className, text, WS_CHILD | WS_VISIBLE | style, left, top, width, height, parent,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
  // The control does not take ownership of the font; the fonts live until wWinMain returns.
  SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
}

void Label(HWND parent, int id, const wchar_t* text, int left, int top, HFONT font, bool enabled) {
  RECT bounds{};
  ScopedWindowDc dc = GetWindowDc(parent);
  HGDIOBJ old = SelectObject(dc.get().dc, font);
  DrawTextW(dc.get().dc, text, -1, &bounds, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
  SelectObject(dc.get().dc, old);
  // bounds starts at zero, so its right and bottom after measuring are the text's width and
  // height.
  Control(parent, L"STATIC", SS_LEFT | SS_NOPREFIX | (enabled ? 0 : WS_DISABLED), id, text, left, top,
          bounds.right, bounds.bottom, font);
}

LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int showCommand) {
  // The screen's device context is released at the end of this statement, right after the DPI is
  // read.
  dpi = GetDeviceCaps(GetWindowDc(nullptr).get().dc, LOGPIXELSY);
  const ScopedFont windowFont = Font(L"Tahoma", 11, false, DEFAULT_CHARSET);
  const ScopedFont headlineFont = Font(L"微软雅黑", 13, true, ANSI_CHARSET);
  // This one font serves both the uninstall button and the credit line, where the installer makes
  // two alike.
  const ScopedFont smallFont = Font(L"微软雅黑", 12, false, ANSI_CHARSET);

  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = Procedure;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = L"KavroBareWindow";
  RegisterClassExW(&windowClass);
  constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
  // The client size at 96 DPI is scaled, grown to the outer frame with the installer's style flags
  // and centred on the screen.
  RECT frame{0, 0, S(283), S(223)};
  AdjustWindowRectEx(&frame, kStyle, FALSE, WS_EX_WINDOWEDGE);
  const int width = frame.right - frame.left, height = frame.bottom - frame.top;
  HWND window = CreateWindowExW(WS_EX_WINDOWEDGE, L"KavroBareWindow", L"Kavro插件V1.20", kStyle,
                                (GetSystemMetrics(SM_CXSCREEN) - width) / 2, (GetSystemMetrics(SM_CYSCREEN) - height) / 2,
                                width, height, nullptr, nullptr, instance, nullptr);

  // The literal ids are the values of the installer's control ids.
  Label(window, 130, L"支持CDR X4—2018 32 _ 64位版本", S(34), S(4), headlineFont.get(), true);
  Control(window, L"BUTTON", BS_GROUPBOX | WS_GROUP, 100, L"", S(4), S(25), S(273), S(131), windowFont.get());
  struct Box {
    int left, top, width;
    const wchar_t* caption;
  };
  // Listed in the installer's tab order, with "2017 64" before "2017"; ids count up from 101 in
  // this order.
  static const Box kBoxes[] = {{13, 22, 35, L"X4"},    {69, 22, 35, L"X5"},       {13, 54, 36, L"X6"},
                               {69, 54, 59, L"X6 64"}, {13, 88, 36, L"X7"},       {67, 88, 55, L"X7 64"},
                               {134, 22, 44, L"X8"},   {199, 22, 59, L"X8 64"},   {198, 54, 72, L"2017 64"},
                               {134, 54, 44, L"2017"}, {134, 88, 66, L"2018"},    {198, 88, 72, L"2018 64"}};
  int id = 101;
  for (const Box& b : kBoxes) {
    // Each box is scaled relative to the group box and then shifted by the group box's own scaled
    // offset, so its rounding matches the installer's: at 120 DPI, X4's left is 16 + 5 = 21.
    Control(window, L"BUTTON", BS_AUTOCHECKBOX | WS_TABSTOP, id++, b.caption, S(b.left) + S(4), S(b.top) + S(25),
            S(b.width), S(17), windowFont.get());
  }
  Control(window, L"BUTTON", BS_PUSHBUTTON | WS_TABSTOP, 120, L"安装", S(203), S(164), S(74), S(25), windowFont.get());
  // The uninstall button starts disabled, as in the installer.
  Control(window, L"BUTTON", BS_PUSHBUTTON | WS_TABSTOP | WS_DISABLED, 121, L"卸载", S(17), S(164), S(74), S(25),
          smallFont.get());
  // The credit line is made disabled, so it shows greyed.
  Label(window, 131, L"安装程序：Kavro 插件开发组", S(63), S(198), smallFont.get(), false);

  ShowWindow(window, showCommand);
  UpdateWindow(window);
  MSG message;
  // Ends on the quit message that WM_DESTROY posts, and also when GetMessageW fails with -1;
  // either way the exit code is 0.
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    // Dialog keyboard handling gives the same Tab walk through the controls as the installer.
    if (IsDialogMessageW(window, &message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return 0;
}
