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

void ShowError(const ActionContext& context, const Text& text) {
  context.view.MessageBox(text, kTitle, kMbOk | kMbIconError);
}

// Each failed destination with its reason on the line below, then what became of the rest.
Text InstallFailureText(const std::vector<InstallFailure>& failures) {
  Text text = u"以下文件未能安装：\n";
  for (const InstallFailure& failure : failures) text += failure.destination + u"\n    " + failure.reason + u"\n";
  return text + u"\n其余文件已安装。";
}

Text UninstallFailureText(const std::vector<Text>& remaining) {
  Text text = u"以下文件未能删除，可能仍被其他程序（如 CorelDRAW）使用：\n";
  for (const Text& path : remaining) text += path + u"\n";
  return text + u"\n这些文件仍记录在案。请关闭使用它们的程序后再次卸载。";
}

}  // namespace

bool CopyPackageFile(FileSystem& files, const Text& source, const Text& destination, Text* reason) {
  if (!FileExists(files, source)) {
    *reason = u"安装包中没有文件 " + source;
    return false;
  }
  Text folder = DestinationFolder(destination);
  if (folder.empty()) Raise(u"Unable to create directory");
  if (!ForceFolders(files, folder, reason)) return false;
  return files.Copy(source, destination, false, reason);
}

void InstallEdition(const ActionContext& context, const InstallPlan& plan, EditionKey key,
                    std::vector<InstallFailure>* failures) {
  FileSystem& files = context.platform.files;
  for (const auto& [source, destination] : plan) {
    Text reason;
    if (!destination.empty() && destination.back() == u'\\') {
      if (!ForceFolders(files, destination, &reason)) failures->push_back({destination, reason});
    } else if (CopyPackageFile(files, source, destination, &reason)) {
      context.record->WriteString(kInstalledSection, key, destination);
    } else {
      failures->push_back({destination, reason});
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
    Text ignored;
    CopyPackageFile(files, context.workDir + u"install\\" + kCompanionTool, context.settingsDir + kCompanionTool,
                    &ignored);
  }
  std::vector<InstallFailure> failures;
  for (int edition = 0; edition < kEditionCount; ++edition) {
    if (context.view.EditionChecked(edition) && context.plans[edition]) {
      InstallEdition(context, *context.plans[edition], EditionCatalogue[edition].key, &failures);
    }
  }
  context.record->WriteString(kReleaseSection, kReleaseKey, context.view.Caption());
  if (failures.empty()) {
    ShowNotice(context, u"Kavro插件安装完成");
  } else {
    ShowError(context, InstallFailureText(failures));
  }
}

void RunUninstall(const ActionContext& context) {
  // A record that startup never opened lists nothing this run may touch.
  if (context.record == nullptr) return;
  if (HostProcessGuard(context.platform.processes, context.view) == GuardResult::kAbandoned) return;
  try {
    ProfileFile& record = *context.record;
    FileSystem& files = context.platform.files;
    bool deleted = false;
    std::vector<Text> remaining;
    for (const Text& key : record.ReadSection(kInstalledSection)) {
      Text path = record.ReadString(kInstalledSection, key, Text());
      deleted = DeleteIfExists(files, path);
      // The key is what lets a later uninstall find a file that stayed (held open, for instance).
      if (FileExists(files, path)) {
        remaining.push_back(path);
      } else {
        record.DeleteKey(kInstalledSection, key);
      }
    }
    if (!remaining.empty()) {
      ShowError(context, UninstallFailureText(remaining));
      return;
    }
    record.EraseSection(kInstalledSection);
    context.view.SetUninstallEnabled(false);
    if (deleted) ShowNotice(context, u"Kavro插件已卸载");
  } catch (...) {
    // Uninstalling is best effort: whatever it could not do stays as it is, without a word.
  }
}
