// WOW64 answers set by the caller, for the portable build and for tests. By
// default it answers as a 64-bit program does (the portable build is one), and
// it keeps a record of the redirection switches.
#pragma once

#include <vector>

#include "platform/wow64.h"

class PortableWow64 : public Wow64 {
 public:
  struct Answers {
    bool processIs64Bit = sizeof(void*) == 8;
    std::optional<bool> isWow64Process = false;  // nullopt: the function is missing
    std::optional<uint16_t> architecture = kProcessorArchitectureAmd64;  // nullopt: missing
    bool redirectionFunctions = true;  // false: both redirection functions are missing
  };

  enum class Switch { kOff, kOn };
  struct Call {
    Switch which;
    void* state;  // the state handed back when switching off; the one passed when switching on
  };

  PortableWow64() = default;
  explicit PortableWow64(const Answers& answers) : answers_(answers) {}

  // The redirection switches made so far, in order.
  const std::vector<Call>& Calls() const { return calls_; }
  bool RedirectionOff() const { return off_; }

  bool ProcessIs64Bit() override { return answers_.processIs64Bit; }
  std::optional<bool> IsWow64Process() override { return answers_.isWow64Process; }
  std::optional<uint16_t> NativeProcessorArchitecture() override { return answers_.architecture; }
  bool DisableFsRedirection(void** saved) override;
  bool RevertFsRedirection(void* saved) override;

 private:
  Answers answers_;
  std::vector<Call> calls_;
  bool off_ = false;
  int token_ = 0;  // its address stands for the state that Windows would hand back
};
