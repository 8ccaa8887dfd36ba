// Closing a running CorelDRAW, with the user's consent, before files in its
// folders are changed.
#pragma once

#include <cstdint>

#include "actions/installer_view.h"
#include "platform/processes.h"
#include "platform/text.h"

// True when a running process's executable is called name (letters a to z
// folded, nothing else); *id is then the identifier of the last match in list
// order, and 0 otherwise.
bool FindProcessByName(Processes& processes, const Text& name, uint32_t* id);

enum class GuardResult { kGoOn, kAbandoned };

// Looks for a host in this session only, holds it open, asks, ends that very
// process and looks again, until no host runs (kGoOn) or the user declines
// (kAbandoned). A host that cannot be opened or ended is reported once and
// the action abandoned. Raises nothing.
GuardResult HostProcessGuard(Processes& processes, InstallerView& owner);
