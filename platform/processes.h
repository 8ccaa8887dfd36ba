// The running processes, as a Toolhelp snapshot lists them.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/text.h"

struct ProcessEntry {
  uint32_t id;
  Text exeFile;  // szExeFile: a bare file name, or a name with a path
};

class Processes {
 public:
  virtual ~Processes() = default;
  // False when no snapshot can be taken.
  virtual bool Snapshot(std::vector<ProcessEntry>* entries) = 0;
  // OpenProcess(PROCESS_ALL_ACCESS, inheritable) and TerminateProcess with exit code 0;
  // failures are silent.
  virtual void Terminate(uint32_t id) = 0;
  virtual void Sleep(uint32_t milliseconds) = 0;
};
