#include "app/win32/application.h"

Text ExecutablePath() {
  Text path(MAX_PATH, u'\0');
  for (;;) {
    DWORD length = GetModuleFileNameW(nullptr, reinterpret_cast<wchar_t*>(path.data()), static_cast<DWORD>(path.size()));
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    path.resize(path.size() * 2);
  }
}

int RunMessageLoop(HWND mainWindow) {
  MSG message;
  for (;;) {
    BOOL got = GetMessageW(&message, nullptr, 0, 0);
    if (got == 0) return static_cast<int>(message.wParam);
    if (got == -1) return 1;
    // Dialog keyboard handling for Tab and arrows. The window has no default
    // or cancel button, so the IDOK and IDCANCEL that Enter and Escape send are ignored.
    if (IsWindow(mainWindow) && IsDialogMessageW(mainWindow, &message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}
