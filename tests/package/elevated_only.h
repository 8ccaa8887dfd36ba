// The protection of a folder made for the elevated installer alone, checked
// the way this machine keeps it (a security descriptor, or a mode).
#pragma once

#include "platform/text.h"

void ExpectElevatedOnlyFolder(const Text& path);
