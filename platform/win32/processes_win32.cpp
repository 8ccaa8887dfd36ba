/*
 * Lists the running processes, tells whether one shares this process's session, and ends processes
 * for the Win32 build. Snapshot copies a Toolhelp snapshot into ProcessEntry records of id and
 * executable name. Open gives a RunningProcess that owns a handle with the right to terminate, and
 * the handle is closed when the RunningProcess is destroyed.
 */
#include "platform/win32/processes_win32.h"

#include <windows.h>
#include <tlhelp32.h>

#include "platform/win32/scoped_handle.h"

namespace {

class Win32RunningProcess : public RunningProcess {
 public:
  explicit Win32RunningProcess(ScopedHandle process) : process_(std::move(process)) {}
  // Ends the process with exit code 0, and the process runs none of its own cleanup. The call can
  // return before the process has fully exited.
  bool Terminate() override { return TerminateProcess(process_.get(), 0) != 0; }

 private:
  ScopedHandle process_;
};

}  // namespace

bool Win32Processes::Snapshot(std::vector<ProcessEntry>* entries) {
  // Cleared first, so a failed snapshot leaves no entries from an earlier call.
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

bool Win32Processes::InThisSession(uint32_t id) {
  DWORD mine = 0, theirs = 0;
  // Also false when either session cannot be read, for example because the process has already
  // exited.
  return ProcessIdToSessionId(GetCurrentProcessId(), &mine) && ProcessIdToSessionId(id, &theirs) && mine == theirs;
}

std::unique_ptr<RunningProcess> Win32Processes::Open(uint32_t id) {
  // Only the right to end it, and no child of ours inherits it.
  ScopedHandle process(OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, id));
  if (!process.valid()) return nullptr;
  return std::make_unique<Win32RunningProcess>(std::move(process));
}

void Win32Processes::Sleep(uint32_t milliseconds) { ::Sleep(milliseconds); }
