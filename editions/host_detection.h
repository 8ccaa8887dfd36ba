// Finding the installed CorelDRAW editions in the registry, and the WOW64
// questions around that walk.
#pragma once

#include "editions/catalogue.h"
#include "platform/registry.h"
#include "platform/wow64.h"

// True when Windows is 64-bit on x64 or Itanium; a missing WOW64 function
// means false. Keeps no state: every call asks again.
bool IsWin64(Wow64& wow64);

// WOW64 file-system redirection of this thread switched off for the guard's
// life (Wow64::DisableFsRedirection) and back on at its end with the state
// Windows handed back (Wow64::RevertFsRedirection), so that the two are
// always paired. A switch that Windows refuses or lacks is not reported.
class FsRedirectionOff {
 public:
  explicit FsRedirectionOff(Wow64& wow64) : wow64_(wow64) { wow64_.DisableFsRedirection(&saved_); }
  ~FsRedirectionOff() { wow64_.RevertFsRedirection(saved_); }
  FsRedirectionOff(const FsRedirectionOff&) = delete;
  FsRedirectionOff& operator=(const FsRedirectionOff&) = delete;

 private:
  Wow64& wow64_;
  void* saved_ = nullptr;
};

// Walks HKLM\SOFTWARE\Corel\CorelDRAW in the 64-bit view (on 64-bit Windows
// only), then in the 32-bit view, and stores each subkey's "ConfigDir" text as
// the HostRoot of the edition that its major version names in that view.
// Raises for a major version that is not an integer and for a ConfigDir that is
// not text or cannot be read; the roots stored before the error stay.
void DetectHosts(Registry& registry, Wow64& wow64, HostRoots& hostRoots);
