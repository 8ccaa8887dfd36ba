/*
 * Records each redirection switch and tracks whether redirection is off. When the answers say the
 * functions are missing, both calls fail and nothing is recorded.
 */
#include "tests/fakes/fake_wow64.h"

bool FakeWow64::DisableFsRedirection(void** saved) {
  if (!answers_.redirectionFunctions) return false;
  *saved = &token_;
  off_ = true;
  calls_.push_back({Switch::kOff, *saved});
  return true;
}

bool FakeWow64::RevertFsRedirection(void* saved) {
  if (!answers_.redirectionFunctions) return false;
  off_ = false;
  calls_.push_back({Switch::kOn, saved});
  return true;
}
