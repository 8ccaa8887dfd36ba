#include "package/install_record.h"

#include <memory>

#include "platform/absolute_path.h"
#include "platform/error.h"
#include "platform/force_folders.h"

Text SettingsDir;

namespace {

const Text kRecordName = u"Pelmo.ini";
const Text kCompanionToolName = u"CT.exe";
const Text kSettingsParts[] = {u"Kavro", u"settings"};

// The settings folder, held open for the life of the process: a folder held
// open cannot be renamed, so no link can take its place while the record and
// the companion tool are written into it by path.
std::unique_ptr<OpenFolder> settingsFolder;

[[noreturn]] void RefuseLink(const Text& link) {
  Raise(Format(u"\"%s\" is a link (a junction or a symbolic link). The installer keeps its record and companion "
               u"tool in the settings folder under your roaming application data and writes nothing through links: "
               u"remove the link and start again.",
               link));
}

bool IsLink(FileSystem& files, const Text& path) {
  uint32_t attributes = files.Attributes(path);
  return attributes != kInvalidAttributes && (attributes & kAttributeReparsePoint);
}

// The folder name of parent, made when it is missing; raises for a link.
// Null when it cannot be made, which shows at the first write.
std::unique_ptr<OpenFolder> EnterOrMake(FileSystem& files, OpenFolder& parent, const Text& path, const Text& name) {
  if (std::unique_ptr<OpenFolder> folder = parent.OpenSubfolder(name, 0)) return folder;
  if (IsLink(files, path)) RefuseLink(path);
  Text systemMessage;
  if (std::unique_ptr<OpenFolder> folder = parent.MakeSubfolder(name, FolderAccess::kInherited, &systemMessage)) {
    return folder;
  }
  // Made meanwhile by someone else: a link now is refused all the same.
  if (IsLink(files, path)) RefuseLink(path);
  return parent.OpenSubfolder(name, 0);
}

}  // namespace

Text GetSpecialFolderPath(Folders& folders, int csidl) {
  Text path;
  if (!folders.SpecialFolderPath(csidl, &path)) return Text();
  return path;
}

void RefuseLinkInSettings(FileSystem& files, const Text& fileName) {
  if (IsLink(files, SettingsDir + fileName)) RefuseLink(SettingsDir + fileName);
}

ProfileFile OpenInstallRecord(Platform& platform) {
  FileSystem& files = platform.files;
  const Text appData = GetSpecialFolderPath(platform.folders, kCsidlAppData);
  // Without it the settings would land under the root of the current drive.
  if (!IsAbsolutePath(appData)) {
    Raise(Format(u"Windows names no roaming application-data folder for your account (it answered \"%s\"), so the "
                 u"installer has nowhere to keep its record.",
                 appData));
  }
  SettingsDir = appData + u"\\Kavro\\settings\\";
  settingsFolder.reset();

  Text systemMessage;
  std::unique_ptr<OpenFolder> folder = files.OpenFolderAt(appData, &systemMessage);
  if (!folder && ForceFolders(files, appData)) folder = files.OpenFolderAt(appData, &systemMessage);
  Text path = appData;
  for (const Text& part : kSettingsParts) {
    if (!folder) break;
    path += u"\\" + part;
    folder = EnterOrMake(files, *folder, path, part);
  }
  settingsFolder = std::move(folder);
  RefuseLinkInSettings(files, kRecordName);
  RefuseLinkInSettings(files, kCompanionToolName);
  return ProfileFile(platform.profiles, SettingsDir + kRecordName, files);
}
