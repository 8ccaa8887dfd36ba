#include "actions/install_actions.h"

#include "actions/delete_if_exists.h"
#include "actions/process_guard.h"
#include "platform/error.h"
#include "platform/force_folders.h"

namespace {

const Text kTitle = u"提示";
const Text kInstalledSection = u"已安装";
const Text kReleaseSection = u"版本号";
const Text kReleaseKey = u"ID";
const Text kCompanionTool = u"CT.exe";
constexpr size_t kMaxPath = 260;

bool IsInvalidPathCharacter(char16_t unit) {
  return unit < 32 || unit == u'"' || unit == u'<' || unit == u'>' || unit == u'|';
}

bool IsBlank(const Text& path) {
  for (char16_t unit : path) {
    if (unit != u' ') return false;
  }
  return true;
}

// The destination without its last component; a root keeps its separator.
Text DestinationFolder(const Text& destination) {
  if (destination.size() >= kMaxPath && destination.rfind(u"\\\\?\\", 0) != 0) {
    Raise(u"The specified path is too long");
  }
  if (IsBlank(destination)) Raise(u"Invalid characters in file name");
  for (char16_t unit : destination) {
    if (IsInvalidPathCharacter(unit)) Raise(u"Invalid characters in file name");
  }
  size_t cut = destination.find_last_of(u"\\/");
  if (cut == Text::npos) return Text();
  if (cut == 0 || (cut == 2 && destination[1] == u':')) return destination.substr(0, cut + 1);
  return destination.substr(0, cut);
}

void ShowNotice(const ActionContext& context, const Text& text) {
  context.view.MessageBox(text, kTitle, kMbIconInformation);
}

}  // namespace

bool CopyPackageFile(FileSystem& files, const Text& source, const Text& destination) {
  if (!FileExists(files, source)) return false;
  Text folder = DestinationFolder(destination);
  if (folder.empty()) Raise(u"Unable to create directory");
  ForceFolders(files, folder);
  return files.Copy(source, destination, false);
}

void InstallEdition(const ActionContext& context, const InstallPlan& plan, EditionKey key) {
  for (const auto& [source, destination] : plan) {
    if (!destination.empty() && destination.back() == u'\\') {
      ForceFolders(context.platform.files, destination);
    } else if (CopyPackageFile(context.platform.files, source, destination)) {
      context.record->WriteString(kInstalledSection, key, destination);
    }
  }
}

void RunInstall(const ActionContext& context) {
  // After a failed start the plans, the record or the settings folder may be
  // missing; installing part of them would leave a record that does not match.
  if (!context.started) {
    ShowNotice(context, u"安装程序启动失败，未安装任何文件");
    return;
  }
  if (HostProcessGuard(context.platform.processes, context.view) == GuardResult::kAbandoned) return;
  context.view.SetUninstallEnabled(true);
  FileSystem& files = context.platform.files;
  if (!FileExists(files, context.settingsDir + kCompanionTool)) {
    CopyPackageFile(files, context.workDir + u"install\\" + kCompanionTool, context.settingsDir + kCompanionTool);
  }
  for (int edition = 0; edition < kEditionCount; ++edition) {
    if (context.view.EditionChecked(edition) && context.plans[edition]) {
      InstallEdition(context, *context.plans[edition], EditionCatalogue[edition].key);
    }
  }
  context.record->WriteString(kReleaseSection, kReleaseKey, context.view.Caption());
  ShowNotice(context, u"Kavro插件安装完成");
}

void RunUninstall(const ActionContext& context) {
  // A record that startup never opened lists nothing this run may touch.
  if (context.record == nullptr) return;
  if (HostProcessGuard(context.platform.processes, context.view) == GuardResult::kAbandoned) return;
  try {
    ProfileFile& record = *context.record;
    bool deleted = false;
    for (const Text& key : record.ReadSection(kInstalledSection)) {
      Text path = record.ReadString(kInstalledSection, key, Text());
      // The key goes before the file is tried: a file that stays is no longer ours to track.
      record.DeleteKey(kInstalledSection, key);
      deleted = DeleteIfExists(context.platform.files, path);
    }
    record.EraseSection(kInstalledSection);
    context.view.SetUninstallEnabled(false);
    if (deleted) ShowNotice(context, u"Kavro插件已卸载");
  } catch (...) {
    // Uninstalling is best effort: whatever it could not do stays as it is, without a word.
  }
}
