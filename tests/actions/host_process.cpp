/*
 * Runs a short-lived process under the host's executable name in a given folder, with one State
 * per platform behind the same interface. On Windows the idle program found beside the test
 * executable is copied in and started with CreateProcessW. Elsewhere /bin/sleep is copied in and
 * spawned with a 60-second argument. started reports whether the launch worked, Running polls
 * without blocking, and WaitForEnd waits at most kEndWaitMilliseconds. The destructor kills and
 * reaps a started process. MachineProcesses supplies the platform's real Processes service to the
 * tests.
 */
#include "tests/actions/host_process.h"

#include <filesystem>

#ifdef _WIN32
#include <windows.h>

#include "platform/win32/processes_win32.h"
#else
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>

#include "platform/portable/posix_processes.h"
#endif

namespace fs = std::filesystem;

namespace {
// The limit of 5000 ms for WaitForEnd, and for the destructor's wait after it ends the process.
constexpr int kEndWaitMilliseconds = 5000;
}

#ifdef _WIN32

struct HostProcess::State {
  PROCESS_INFORMATION info{};
  bool started = false;
};

HostProcess::HostProcess(const Text& folder) : state_(std::make_unique<State>()) {
  wchar_t self[MAX_PATH];
  DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH);
  fs::path idle = fs::path(std::wstring(self, length)).parent_path() / L"kavro_idle.exe";
  // The name is appended directly, so folder must end in a separator.
  std::wstring target = std::wstring(folder.begin(), folder.end()) + L"CorelDRW.exe";
  std::error_code error;
  fs::copy_file(idle, target, fs::copy_options::overwrite_existing, error);
  // If the copy fails, nothing is started and started() stays false.
  if (error) return;
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  // Quoted so that a folder containing spaces stays one argument.
  std::wstring commandLine = L"\"" + target + L"\"";
  state_->started = CreateProcessW(target.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                   nullptr, &startup, &state_->info) != 0;
}

HostProcess::~HostProcess() {
  if (!state_->started) return;
  // Ending the process before the bounded wait lets the handles be closed once it has exited.
  TerminateProcess(state_->info.hProcess, 0);
  WaitForSingleObject(state_->info.hProcess, kEndWaitMilliseconds);
  CloseHandle(state_->info.hThread);
  CloseHandle(state_->info.hProcess);
}

bool HostProcess::started() const { return state_->started; }

bool HostProcess::Running() { return WaitForSingleObject(state_->info.hProcess, 0) == WAIT_TIMEOUT; }

bool HostProcess::WaitForEnd() {
  return WaitForSingleObject(state_->info.hProcess, kEndWaitMilliseconds) == WAIT_OBJECT_0;
}

Processes& MachineProcesses() {
  static Win32Processes processes;
  return processes;
}

#else

struct HostProcess::State {
  pid_t pid = 0;
  bool reaped = false;
};

HostProcess::HostProcess(const Text& folder) : state_(std::make_unique<State>()) {
  std::string target = ToUtf8(folder);
  // Backslashes become slashes so that a Windows-style folder works as a POSIX path.
  for (char& c : target) if (c == '\\') c = '/';
  target += "CorelDRW.exe";
  std::error_code error;
  fs::copy_file("/bin/sleep", target, fs::copy_options::overwrite_existing, error);
  if (error) return;
  char seconds[] = "60";
  char* argv[] = {target.data(), seconds, nullptr};
  // A pid of 0 marks a failed spawn for started() and the destructor.
  if (posix_spawn(&state_->pid, target.c_str(), nullptr, nullptr, argv, environ) != 0) state_->pid = 0;
}

HostProcess::~HostProcess() {
  // A child that is already reaped is not signalled again, since its pid may have been reused.
  if (state_->pid == 0 || state_->reaped) return;
  kill(state_->pid, SIGKILL);
  waitpid(state_->pid, nullptr, 0);
}

bool HostProcess::started() const { return state_->pid != 0; }

bool HostProcess::Running() {
  if (state_->reaped) return false;
  // With WNOHANG, 0 means the child still lives; any other result, an error included, counts as
  // ended and is remembered.
  if (waitpid(state_->pid, nullptr, WNOHANG) == 0) return true;
  state_->reaped = true;
  return false;
}

bool HostProcess::WaitForEnd() {
  // Polls every 10 ms, so at most 500 polls fit in the 5000 ms limit.
  for (int waited = 0; waited < kEndWaitMilliseconds; waited += 10) {
    if (!Running()) return true;
    timespec pause{0, 10 * 1000000L};
    nanosleep(&pause, nullptr);
  }
  return false;
}

Processes& MachineProcesses() {
  static PosixProcesses processes;
  return processes;
}

#endif
