// The running processes through the Toolhelp snapshot, ended with TerminateProcess.
#pragma once

#include "platform/processes.h"

class Win32Processes : public Processes {
 public:
  bool Snapshot(std::vector<ProcessEntry>* entries) override;
  bool InThisSession(uint32_t id) override;
  std::unique_ptr<RunningProcess> Open(uint32_t id) override;
  void Sleep(uint32_t milliseconds) override;
};
