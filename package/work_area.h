// The work folder under the user's temporary folder, into which the embedded
// package is unpacked at every start and which is removed at the end.
#pragma once

#include "platform/platform.h"
#include "platform/text.h"

// The temporary folder in its long form, followed by "cpginstall\".
Text GetWorkDir(Folders& folders);

// Writes the embedded package (resource "install") to workDir + "install.zip"
// and unpacks every entry under workDir + "install\". Raises an Error on the
// first failure; what was written before it stays.
void UnpackPayload(Platform& platform, const Text& workDir);
void UnpackPayload(FileSystem& files, Resources& resources, const Text& workDir);

// The unpacking step alone: the entries of the archive file at archivePath,
// in central-directory order, under workDir + "install\".
void UnpackArchive(FileSystem& files, const Text& workDir, const Text& archivePath);

// Deletes the work folder depth-first, read-only, hidden and system entries
// included; links are deleted themselves, never followed. Whatever cannot be
// deleted stays, silently.
void RemoveWorkDir(FileSystem& files, const Text& workDir);
