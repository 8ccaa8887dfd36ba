// The host stand-in on Windows: the idle test program copied under the host's name.
#include "tests/actions/host_process.h"

#include <windows.h>

#include <filesystem>

#include "platform/win32/scoped_handle.h"

namespace fs = std::filesystem;

namespace {
// How long the destructor and WaitForEnd wait for the process to end.
constexpr int kEndWaitMilliseconds = 5000;
}

// Both handles stay open for the object's life. An invalid process handle means the copy or the
// start failed.
struct HostProcess::State {
  ScopedHandle process;
  ScopedHandle thread;
};

HostProcess::HostProcess(const Text& folder) : state_(std::make_unique<State>()) {
  wchar_t self[MAX_PATH];
  DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH);
  // GetModuleFileNameW with a null module gives the running test executable, so the idle program
  // is taken from the same folder.
  fs::path idle = fs::path(std::wstring(self, length)).parent_path() / L"kavro_idle.exe";
  // The name is appended directly, so folder must already end in a separator. Each UTF-16 unit is
  // widened as it stands.
  std::wstring target = std::wstring(folder.begin(), folder.end()) + L"CorelDRW.exe";
  std::error_code error;
  fs::copy_file(idle, target, fs::copy_options::overwrite_existing, error);
  if (error) return;
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  // Quoting keeps a folder with spaces as one argument. CreateProcessW may write into the command
  // line, hence data() on a local string.
  std::wstring commandLine = L"\"" + target + L"\"";
  PROCESS_INFORMATION info{};
  if (!CreateProcessW(target.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &info)) {
    return;
  }
  state_->process.reset(info.hProcess);
  state_->thread.reset(info.hThread);
}

HostProcess::~HostProcess() {
  if (!state_->process.valid()) return;
  // Terminate first, then wait up to 5 s so the copy has ended before its folder is removed.
  TerminateProcess(state_->process.get(), 0);
  WaitForSingleObject(state_->process.get(), kEndWaitMilliseconds);
}

bool HostProcess::started() const { return state_->process.valid(); }

// A zero-length wait times out only while the process is still alive. An invalid handle fails the
// wait and reads as not running.
bool HostProcess::Running() { return WaitForSingleObject(state_->process.get(), 0) == WAIT_TIMEOUT; }

bool HostProcess::WaitForEnd() {
  return WaitForSingleObject(state_->process.get(), kEndWaitMilliseconds) == WAIT_OBJECT_0;
}
