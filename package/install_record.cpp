#include "package/install_record.h"

#include "platform/force_folders.h"

Text SettingsDir;

Text GetSpecialFolderPath(Folders& folders, int csidl) {
  Text path;
  if (!folders.SpecialFolderPath(csidl, &path)) return Text();
  return path;
}

ProfileFile OpenInstallRecord(Platform& platform) {
  SettingsDir = GetSpecialFolderPath(platform.folders, kCsidlAppData) + u"\\Kavro\\settings\\";
  ForceFolders(platform.files, SettingsDir);
  return ProfileFile(platform.profiles, SettingsDir + u"Pelmo.ini", platform.files);
}
