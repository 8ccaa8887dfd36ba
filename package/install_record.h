// The per-user install record "Pelmo.ini" and the settings folder that holds
// it and the companion tool. The record alone knows its file's layout: which
// file was copied last into which edition, and the release last installed.
#pragma once

#include <memory>
#include <vector>

#include "platform/file_system.h"
#include "platform/folders.h"
#include "platform/profile_api.h"
#include "platform/profile_file.h"
#include "platform/text.h"

// The companion tool's file name, in the package and in the settings folder alike.
inline const Text kCompanionToolName = u"CT.exe";

class InstallRecord {
 public:
  // The record in settingsDir (ending with a backslash); heldFolder, when
  // given, is that folder held open for as long as the record lives.
  InstallRecord(ProfileApi& profiles, FileSystem& files, Text settingsDir,
                std::unique_ptr<OpenFolder> heldFolder = nullptr);

  // The roaming application-data folder followed by "\Kavro\settings\".
  const Text& SettingsDir() const { return settingsDir_; }
  const Text& FileName() const { return file_.FileName(); }
  Text CompanionToolPath() const { return settingsDir_ + kCompanionToolName; }

  // Whether the record lists a file installed into any edition.
  bool AnyInstalled() const;
  // The keys of the editions that have a file listed, in file order.
  std::vector<Text> InstalledEditions() const;
  // The file listed for that edition's key; empty when none is.
  Text InstalledFile(const Text& key) const;
  // Lists destination as the file copied last into the edition of that key.
  // Raises "Unable to write to %s" when the file cannot be written.
  void NoteInstalled(const Text& key, const Text& destination);
  // Drops the edition's entry; silent on failure.
  void Forget(const Text& key);
  // Drops the list itself; raises like NoteInstalled.
  void ForgetAll();
  // Notes the installer's release (the window's caption) at the end of an install.
  void NoteRelease(const Text& caption);

 private:
  Text settingsDir_;
  ProfileFile file_;
  // A folder held open cannot be renamed, so no link can take its place while
  // the record and the companion tool are written into it by path.
  std::unique_ptr<OpenFolder> heldFolder_;
};

// The special folder's path as Windows gives it, without a trailing backslash;
// empty when it cannot be found.
Text GetSpecialFolderPath(Folders& folders, int csidl);

// Makes the settings folder one level at a time (a failure shows later, at
// the first write), holds it open for the life of the record, and answers the
// record, without touching its file. The record file is created as UTF-16 at
// its first write, so that the Chinese section names and any path read back
// as written, whatever the ANSI code page.
//
// The installer runs elevated and the roaming folder is the user's: a link
// at "Kavro", "settings", "Pelmo.ini" or "CT.exe" raises an Error that says so,
// and so does a roaming folder that Windows cannot name.
InstallRecord OpenInstallRecord(Folders& folders, FileSystem& files, ProfileApi& profiles);
