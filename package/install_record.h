// The per-user install record "Pelmo.ini" and the settings folder that holds it.
#pragma once

#include "platform/folders.h"
#include "platform/platform.h"
#include "platform/profile_file.h"
#include "platform/text.h"

// The roaming application-data folder followed by "\Kavro\settings\"; empty
// until OpenInstallRecord sets it.
extern Text SettingsDir;

// The special folder's path as Windows gives it, without a trailing backslash;
// empty when it cannot be found.
Text GetSpecialFolderPath(Folders& folders, int csidl);

// Sets SettingsDir, makes the folder with its parents (a failure shows later, at
// the first write) and answers the record, without touching its file. The record
// file is created as UTF-16 at its first write, so that the Chinese section names
// and any path read back as written, whatever the ANSI code page.
ProfileFile OpenInstallRecord(Platform& platform);
