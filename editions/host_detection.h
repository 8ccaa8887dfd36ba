// Finding the installed CorelDRAW editions in the registry, and the WOW64
// questions around that walk.
#pragma once

#include "editions/catalogue.h"
#include "platform/registry.h"
#include "platform/wow64.h"

// True when Windows is 64-bit on x64 or Itanium; a missing WOW64 function
// means false. Keeps no state: every call asks again.
bool IsWin64(Wow64& wow64);

// The redirection state Windows handed back when redirection was switched off;
// one per process, so switching off and back on are paired, never nested.
extern void* SavedFsRedirection;

// False only when looking up or calling the switch failed with an error; a
// switch that Windows refuses, or one this Windows lacks, still answers true.
bool DisableFsRedirection(Wow64& wow64);
bool RevertFsRedirection(Wow64& wow64);

// Walks HKLM\SOFTWARE\Corel\CorelDRAW in the 64-bit view (on 64-bit Windows
// only), then in the 32-bit view, and stores each subkey's "ConfigDir" text as
// the HostRoot of the edition that its major version names in that view.
// Raises for a major version that is not an integer and for a ConfigDir that is
// not text or cannot be read; the roots stored before the error stay.
void DetectHosts(Registry& registry, Wow64& wow64, HostRoots& hostRoots);
