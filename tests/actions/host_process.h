// A real process that runs under the host's executable name for a bounded time,
// ended when the owner goes whatever the test did with it.
#pragma once

#include <memory>

#include "platform/text.h"

class HostProcess {
 public:
  // Starts a copy of an idle program named CorelDRW.exe in folder.
  explicit HostProcess(const Text& folder);
  ~HostProcess();
  HostProcess(const HostProcess&) = delete;
  HostProcess& operator=(const HostProcess&) = delete;

  bool started() const;
  bool Running();
  // Waits at most a few seconds for the process to end.
  bool WaitForEnd();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

