/*
 * Switching off hands out token_'s address as the saved state; each successful switch is recorded,
 * and both fail, unrecorded, when the answers lack the functions.
 */
#include "platform/portable/portable_wow64.h"

bool PortableWow64::DisableFsRedirection(void** saved) {
  if (!answers_.redirectionFunctions) return false;
  *saved = &token_;
  off_ = true;
  calls_.push_back({Switch::kOff, *saved});
  return true;
}

bool PortableWow64::RevertFsRedirection(void* saved) {
  if (!answers_.redirectionFunctions) return false;
  off_ = false;
  calls_.push_back({Switch::kOn, saved});
  return true;
}
