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

// Sets SettingsDir, makes the folder one level at a time (a failure shows
// later, at the first write), holds it open for the life of the process, and
// answers the record, without touching its file. The record file is created as
// UTF-16 at its first write, so that the Chinese section names and any path
// read back as written, whatever the ANSI code page.
//
// The installer runs elevated and the roaming folder is the user's: a link
// at "Kavro", "settings", "Pelmo.ini" or "CT.exe" raises an Error that says so,
// and so does a roaming folder that Windows cannot name.
ProfileFile OpenInstallRecord(Platform& platform);

// Raises the same Error when the file fileName in SettingsDir is a link.
void RefuseLinkInSettings(FileSystem& files, const Text& fileName);
