// WOW64 answers set by the test. By default it answers as the release does
// on 64-bit Windows: a 32-bit process under WOW64 on an x64 machine. It keeps
// a record of the redirection switches.
#pragma once

#include <vector>

#include "platform/wow64.h"

class FakeWow64 : public Wow64 {
 public:
  struct Answers {
    bool processIs64Bit = false;
    std::optional<bool> isWow64Process = true;  // nullopt: the function is missing
    std::optional<uint16_t> architecture = kProcessorArchitectureAmd64;  // nullopt: missing
    bool redirectionFunctions = true;  // false: both redirection functions are missing
  };

  enum class Switch { kOff, kOn };
  struct Call {
    Switch which;
    void* state;  // the state handed back when switching off; the one passed when switching on
  };

  FakeWow64() = default;
  explicit FakeWow64(const Answers& answers) : answers_(answers) {}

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
