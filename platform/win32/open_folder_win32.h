// Folders held open by handle. Names inside one are opened relative to its
// handle (NtCreateFile with a root directory) and with FILE_OPEN_REPARSE_POINT,
// so no link is ever followed and a folder swapped in at a path changes nothing.
#pragma once

#include "platform/file_system.h"

// The folder at path, links on the way followed as the path names them.
std::unique_ptr<OpenFolder> OpenFolderByPath(const Text& path, Text* systemMessage);

// The security descriptor of a folder open to the elevated installer alone, in
// the security descriptor definition language: Administrators own it; only
// Administrators and SYSTEM may enter it; OWNER RIGHTS takes away the owner's
// implicit right to change the list; nothing is inherited from the temporary folder.
extern const wchar_t kElevatedOnlyFolderSddl[];
