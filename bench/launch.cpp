// Starts a program and times it from just before CreateProcessW:
//
//   bench_launch window <program.exe>   until its window is shown: a visible
//                                       top-level window of the process exists
//                                       and the process waits for input (its
//                                       first paint is done); then it is ended
//                                       (closing it would cost the run two
//                                       seconds of Wine waiting for a window
//                                       manager that Xvfb does not have)
//   bench_launch exit <program.exe>     until the process ends (exit code 0)
//
// Prints "<milliseconds> <peak private KiB> <peak working set KiB>". The
// private memory is sampled every 5 ms while the program runs (Wine reports
// the process's resident anonymous memory there, and keeps no peak of it); the
// peak working set is the system's own peak, mapped files included. Every
// wait is bounded: a program that shows nothing in 120 s fails the run.
#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <string>

#include "platform/win32/scoped_handle.h"

namespace {

constexpr DWORD kLongestWait = 120000;

struct Search {
  DWORD process;
  HWND found;
};

BOOL CALLBACK FindVisible(HWND window, LPARAM parameter) {
  auto* search = reinterpret_cast<Search*>(parameter);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  wchar_t className[16];
  // A message box is no window of the program's own: a failed start shows one.
  if (owner == search->process && IsWindowVisible(window) && GetClassNameW(window, className, 16) &&
      std::wcscmp(className, L"#32770") != 0) {
    search->found = window;
    return FALSE;
  }
  return TRUE;
}

HWND VisibleWindowOf(DWORD process) {
  Search search{process, nullptr};
  EnumWindows(FindVisible, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

class Memory {
 public:
  explicit Memory(HANDLE process) : process_(process) {}
  void Sample() {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    if (!GetProcessMemoryInfo(process_, &counters, sizeof counters)) return;
    peakPrivate_ = std::max(peakPrivate_, counters.PagefileUsage);
    peakWorkingSet_ = std::max(peakWorkingSet_, counters.PeakWorkingSetSize);
  }
  size_t PeakPrivateKib() const { return peakPrivate_ / 1024; }
  size_t PeakWorkingSetKib() const { return peakWorkingSet_ / 1024; }

 private:
  HANDLE process_;
  SIZE_T peakPrivate_ = 0;
  SIZE_T peakWorkingSet_ = 0;
};

int Fail(const char* what, HANDLE process) {
  std::fprintf(stderr, "bench_launch: %s\n", what);
  if (process) TerminateProcess(process, 1);
  return 1;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 3 || (std::wcscmp(argv[1], L"window") != 0 && std::wcscmp(argv[1], L"exit") != 0)) {
    std::fprintf(stderr, "usage: bench_launch window|exit <program.exe>\n");
    return 2;
  }
  const bool window = std::wcscmp(argv[1], L"window") == 0;
  std::wstring commandLine = L"\"" + std::wstring(argv[2]) + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION child{};
  // The first window calls load Wine's display driver into this process: done
  // before timing, so that it neither delays the detection nor competes with the program.
  VisibleWindowOf(GetCurrentProcessId());
  IsWindowVisible(GetDesktopWindow());
  LARGE_INTEGER frequency, start, end;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&start);
  if (!CreateProcessW(argv[2], commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &child)) {
    return Fail("cannot start the program", nullptr);
  }
  const ScopedHandle process(child.hProcess), thread(child.hThread);
  Memory memory(child.hProcess);
  const ULONGLONG deadline = GetTickCount64() + kLongestWait;
  if (window) {
    for (;;) {
      if (GetTickCount64() > deadline) return Fail("no window within 120 s", child.hProcess);
      if (WaitForSingleObject(child.hProcess, 0) == WAIT_OBJECT_0) return Fail("the program ended early", nullptr);
      if (WaitForInputIdle(child.hProcess, 5) == 0) {
        if (VisibleWindowOf(child.dwProcessId)) break;
        Sleep(1);
      }
      memory.Sample();
    }
    QueryPerformanceCounter(&end);
    memory.Sample();
    TerminateProcess(child.hProcess, 0);
    WaitForSingleObject(child.hProcess, kLongestWait);
  } else {
    for (;;) {
      if (GetTickCount64() > deadline) return Fail("the program did not end within 120 s", child.hProcess);
      if (WaitForSingleObject(child.hProcess, 5) == WAIT_OBJECT_0) break;
      memory.Sample();
    }
    QueryPerformanceCounter(&end);
    DWORD code = 1;
    if (!GetExitCodeProcess(child.hProcess, &code) || code != 0) return Fail("the program failed", nullptr);
  }
  const double milliseconds = 1000.0 * static_cast<double>(end.QuadPart - start.QuadPart) /
                              static_cast<double>(frequency.QuadPart);
  std::printf("%.1f %zu %zu\n", milliseconds, memory.PeakPrivateKib(), memory.PeakWorkingSetKib());
  return 0;
}
