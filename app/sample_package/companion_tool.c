// A stand-in for the companion tool of the sample package: it only says what it is.
#include <windows.h>

void WINAPI ToolEntry(void) {
  MessageBoxW(NULL, L"Kavro 截图工具（示例安装包中的替身程序）", L"CT", MB_OK | MB_ICONINFORMATION);
  ExitProcess(0);
}
