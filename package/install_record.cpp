/*
 * Opens the per-user record in a settings folder two levels under roaming application data, and
 * reads and writes its entries. OpenInstallRecord makes that folder one level at a time through
 * open folder handles and refuses links on the way. It then hands the last folder, or null, to the
 * InstallRecord it returns, which holds it open. Each record method is a single ProfileFile call
 * on the installed section or on the release section.
 */
#include "package/install_record.h"

#include "platform/absolute_path.h"
#include "platform/error.h"
#include "platform/force_folders.h"

namespace {

const Text kRecordName = u"Pelmo.ini";
const Text kSettingsParts[] = {u"Kavro", u"settings"};
const Text kInstalledSection = u"已安装";
const Text kReleaseSection = u"版本号";
const Text kReleaseKey = u"ID";

[[noreturn]] void RefuseLink(const Text& link) {
  Raise(Format(u"\"%s\" is a link (a junction or a symbolic link). The installer keeps its record and companion "
               u"tool in the settings folder under your roaming application data and writes nothing through links: "
               u"remove the link and start again.",
               link));
}

// A missing path has invalid attributes and counts as no link, so a record or tool not yet written
// passes.
bool IsLink(FileSystem& files, const Text& path) {
  uint32_t attributes = files.Attributes(path);
  return attributes != kInvalidAttributes && (attributes & kAttributeReparsePoint);
}

void RefuseLinkAt(FileSystem& files, const Text& path) {
  if (IsLink(files, path)) RefuseLink(path);
}

// The folder name of parent, made when it is missing; raises for a link.
// Null when it cannot be made, which shows at the first write.
std::unique_ptr<OpenFolder> EnterOrMake(FileSystem& files, OpenFolder& parent, const Text& path, const Text& name) {
  // The link check runs only when opening fails, before anything is made at that path.
  if (std::unique_ptr<OpenFolder> folder = parent.OpenSubfolder(name, 0)) return folder;
  RefuseLinkAt(files, path);
  Text systemMessage;
  if (std::unique_ptr<OpenFolder> folder = parent.MakeSubfolder(name, FolderAccess::kInherited, &systemMessage)) {
    return folder;
  }
  // Made meanwhile by someone else: a link now is refused all the same.
  RefuseLinkAt(files, path);
  // Still null when nothing could be opened, which ends the descent in OpenInstallRecord.
  return parent.OpenSubfolder(name, 0);
}

}  // namespace

// settingsDir_ is declared before file_, so it is set first and file_ can build its path from it;
// reordering the members would break this.
InstallRecord::InstallRecord(ProfileApi& profiles, FileSystem& files, Text settingsDir,
                             std::unique_ptr<OpenFolder> heldFolder)
    : settingsDir_(std::move(settingsDir)),
      file_(profiles, settingsDir_ + kRecordName, files),
      heldFolder_(std::move(heldFolder)) {}

bool InstallRecord::AnyInstalled() const { return file_.SectionExists(kInstalledSection); }

std::vector<Text> InstallRecord::InstalledEditions() const { return file_.ReadSection(kInstalledSection); }

Text InstallRecord::InstalledFile(const Text& key) const { return file_.ReadString(kInstalledSection, key, Text()); }

void InstallRecord::NoteInstalled(const Text& key, const Text& destination) {
  file_.WriteString(kInstalledSection, key, destination);
}

void InstallRecord::Forget(const Text& key) { file_.DeleteKey(kInstalledSection, key); }

void InstallRecord::ForgetAll() { file_.EraseSection(kInstalledSection); }

void InstallRecord::NoteRelease(const Text& caption) { file_.WriteString(kReleaseSection, kReleaseKey, caption); }

Text GetSpecialFolderPath(Folders& folders, int csidl) {
  Text path;
  // The empty answer on failure is turned into an error by OpenInstallRecord's absolute-path
  // check.
  if (!folders.SpecialFolderPath(csidl, &path)) return Text();
  return path;
}

InstallRecord OpenInstallRecord(Folders& folders, FileSystem& files, ProfileApi& profiles) {
  const Text appData = GetSpecialFolderPath(folders, kCsidlAppData);
  // Without it the settings would land under the root of the current drive.
  if (!IsAbsolutePath(appData)) {
    Raise(Format(u"Windows names no roaming application-data folder for your account (it answered \"%s\"), so the "
                 u"installer has nowhere to keep its record.",
                 appData));
  }
  const Text settingsDir = appData + u"\\" + kSettingsParts[0] + u"\\" + kSettingsParts[1] + u"\\";
  Text systemMessage;
  std::unique_ptr<OpenFolder> folder = files.OpenFolderAt(appData, &systemMessage);
  // Forcing the folders is tried once; if the folder still cannot be opened, the loop stops at
  // once and the record holds no folder.
  if (!folder && ForceFolders(files, appData)) folder = files.OpenFolderAt(appData, &systemMessage);
  Text path = appData;
  for (const Text& part : kSettingsParts) {
    if (!folder) break;
    // With appData "C:\R", path becomes "C:\R\Kavro" and then "C:\R\Kavro\settings", which is
    // settingsDir without its trailing backslash.
    path += u"\\" + part;
    folder = EnterOrMake(files, *folder, path, part);
  }
  // These checks run even when no folder could be held, so a link at either file still raises.
  RefuseLinkAt(files, settingsDir + kRecordName);
  RefuseLinkAt(files, settingsDir + kCompanionToolName);
  return InstallRecord(profiles, files, settingsDir, std::move(folder));
}
