// Whether a package entry's name can be unpacked under the package folder.
#pragma once

#include "platform/text.h"

// Raises an Error naming the entry when its name (with "/" or "\" between
// folders) is absolute, climbs out with "..", holds a character that Windows
// forbids, has an empty part or one ending with a dot or a space, or names a
// device, is longer than a Windows path may be (259 characters) or has more
// than 64 parts. A folder entry's one trailing "/" is allowed.
void CheckEntryName(const Text& name);
