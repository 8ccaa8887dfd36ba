#include "platform/win32/processes_win32.h"

#include <windows.h>
#include <tlhelp32.h>

#include "platform/win32/scoped_handle.h"

bool Win32Processes::Snapshot(std::vector<ProcessEntry>* entries) {
  entries->clear();
  ScopedHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snapshot.valid()) return false;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof(entry);
  for (BOOL more = Process32FirstW(snapshot.get(), &entry); more; more = Process32NextW(snapshot.get(), &entry)) {
    // szExeFile ends at its first NUL, and never later than its last unit.
    const wchar_t* name = entry.szExeFile;
    size_t length = 0;
    while (length < MAX_PATH && name[length] != L'\0') ++length;
    entries->push_back({static_cast<uint32_t>(entry.th32ProcessID), Text(name, name + length)});
  }
  return true;
}

void Win32Processes::Terminate(uint32_t id) {
  ScopedHandle process(OpenProcess(PROCESS_ALL_ACCESS, TRUE, id));
  if (process.valid()) TerminateProcess(process.get(), 0);
}

void Win32Processes::Sleep(uint32_t milliseconds) { ::Sleep(milliseconds); }
