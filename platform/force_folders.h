// Makes a folder together with every missing parent, outermost first.
#pragma once

#include "platform/file_system.h"

// True when the folder exists afterwards. An empty path makes nothing and
// answers false. A trailing backslash is allowed. The first folder that cannot
// be made ends it, with the system's message in *systemMessage when one is given.
bool ForceFolders(FileSystem& files, const Text& path, Text* systemMessage = nullptr);

// True when something exists at the path and it is a folder (a link to one counts as a folder entry).
bool FolderExists(FileSystem& files, const Text& path);
// True when something exists at the path and it is not a folder.
bool FileExists(FileSystem& files, const Text& path);
