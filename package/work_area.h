// The work folder under the user's temporary folder, into which the embedded
// package is unpacked at every start and which is removed at the end.
#pragma once

#include "platform/platform.h"
#include "platform/text.h"

// The temporary folder in its long form, followed by "cpginstall\".
Text GetWorkDir(Folders& folders);
