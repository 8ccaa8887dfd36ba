// The running processes through the Toolhelp snapshot, ended with TerminateProcess.
#pragma once

#include "platform/processes.h"

class Win32Processes : public Processes {
 public:
  bool Snapshot(std::vector<ProcessEntry>* entries) override;
  void Terminate(uint32_t id) override;
  void Sleep(uint32_t milliseconds) override;
};
