// The work folder under the user's temporary folder, into which the embedded
// package is unpacked at every start and which is removed at the end.
//
// The installer runs elevated while the temporary folder belongs to the user:
// any program of the user could plant links or swap files there. So the work
// folder is made afresh at every start, open to administrators alone, and
// everything inside it is done relative to folders held open, never by path.
#pragma once

#include "platform/file_system.h"
#include "platform/folders.h"
#include "platform/resources.h"
#include "platform/text.h"

// The work folder and the two things in it: the copy of the embedded archive
// and the package folder it is unpacked into.
class WorkArea {
 public:
  WorkArea() = default;
  // workDir ends with a backslash.
  explicit WorkArea(Text workDir);

  const Text& WorkDir() const { return workDir_; }
  // WorkDir + "install\".
  const Text& PackageDir() const { return packageDir_; }
  // WorkDir + "install.zip".
  const Text& ArchivePath() const { return archivePath_; }

 private:
  Text workDir_;
  Text packageDir_;
  Text archivePath_;
};

// The temporary folder in its long form, followed by "cpginstall\". Raises an
// Error when Windows names no temporary folder, or names one that is no
// absolute path: a relative or empty one would put the work folder wherever
// the current folder happens to be.
Text GetWorkDir(Folders& folders);

// Makes the work folder afresh (whatever stood at its name goes first, links
// as links), writes the embedded package (resource "install") to workDir +
// "install.zip" and unpacks every entry under workDir + "install\". Raises an
// Error on the first failure; what was written before it stays.
void UnpackPayload(FileSystem& files, Resources& resources, const Text& workDir);

// The unpacking step alone: the entries of the archive file at archivePath,
// in central-directory order, under workDir + "install\".
void UnpackArchive(FileSystem& files, const Text& workDir, const Text& archivePath);

// Deletes the work folder depth-first, read-only, hidden and system entries
// included, through folders held open: each folder is entered only when it is
// no link and still the entry that was listed; links are deleted themselves.
// Whatever cannot be deleted stays, silently.
void RemoveWorkDir(FileSystem& files, const Text& workDir);
