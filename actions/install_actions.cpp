#include "actions/install_actions.h"

#include "actions/containment.h"
#include "actions/delete_if_exists.h"
#include "actions/process_guard.h"
#include "editions/install_plan.h"
#include "platform/error.h"
#include "platform/escape_controls.h"
#include "platform/force_folders.h"

namespace {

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
  context.view.MessageBox(text, kMessageTitle, kMbIconInformation);
}

void ShowError(const ActionContext& context, const Text& text) {
  context.view.MessageBox(text, kMessageTitle, kMbOk | kMbIconError);
}

// Each failed destination with its reason on the line below, then what became of the rest.
Text InstallFailureText(const std::vector<InstallFailure>& failures) {
  Text text = u"以下文件未能安装：\n";
  for (const InstallFailure& failure : failures) {
    text += EscapeControls(failure.destination) + u"\n    " + failure.reason + u"\n";
  }
  return text + u"\n其余文件已安装。";
}

// Files still there (held open), then recorded paths that were not touched at all.
Text UninstallFailureText(const std::vector<Text>& remaining, const std::vector<InstallFailure>& refused) {
  Text text;
  if (!remaining.empty()) {
    text += u"以下文件未能删除，可能仍被其他程序（如 CorelDRAW）使用：\n";
    for (const Text& path : remaining) text += EscapeControls(path) + u"\n";
    text += u"\n";
  }
  if (!refused.empty()) {
    text += u"以下记录的路径不属于本次找到的 CorelDRAW 安装，未删除：\n";
    for (const InstallFailure& entry : refused) text += EscapeControls(entry.destination) + u"\n    " + entry.reason + u"\n";
    text += u"\n";
  }
  text += u"这些路径仍记录在案。";
  if (!remaining.empty()) text += u"请关闭使用它们的程序后再次卸载。";
  return text;
}

// The install root of the host found at this start for the edition of that
// key; empty for a key of no edition or an edition without a host.
Text InstallRootFor(const ActionContext& context, const Text& key) {
  for (int edition = 0; edition < kEditionCount; ++edition) {
    if (key == EditionCatalogue[edition].key) {
      const Text& hostRoot = context.hostRoots[edition];
      return hostRoot.empty() ? Text() : InstallRootOf(hostRoot);
    }
  }
  return Text();
}

// The folder at path held, when it lies inside the install root; null with the reason otherwise.
std::unique_ptr<HeldEntry> HoldFolderInside(FileSystem& files, const Text& installRoot, const Text& path, Text* reason) {
  Text message;
  std::unique_ptr<HeldEntry> held = files.Hold(path, false, &message);
  if (!held || !held->IsFolder()) {
    *reason = u"无法打开文件夹 " + EscapeControls(path) + u"：" + message;
    return nullptr;
  }
  *reason = RefusalByFinalPath(files, installRoot, *held);
  return reason->empty() ? std::move(held) : nullptr;
}

// The folder made inside the install root and held, so that it cannot be
// swapped for a junction until the copy into it is done; null with the reason.
std::unique_ptr<HeldEntry> ForceHostFolder(FileSystem& files, const Text& installRoot, const Text& folder, Text* reason) {
  // The root itself is named by the registry under HKEY_LOCAL_MACHINE, which
  // only administrators write; a host registered before its folder was made
  // gets it made.
  if (!ForceFolders(files, installRoot, reason)) return nullptr;
  // The nearest folder that exists already must lie inside the root, or the
  // folders made below it would land where a junction leads.
  Text existing = folder;
  while (!existing.empty() && existing.back() == u'\\') existing.pop_back();
  while (!existing.empty() && files.Attributes(existing) == kInvalidAttributes) {
    const size_t cut = existing.find_last_of(u'\\');
    existing.resize(cut == Text::npos ? 0 : cut);
  }
  if (!HoldFolderInside(files, installRoot, existing.empty() ? folder : existing, reason)) return nullptr;
  if (!ForceFolders(files, folder, reason)) return nullptr;
  return HoldFolderInside(files, installRoot, folder, reason);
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

bool CopyIntoHost(FileSystem& files, const HostTarget& target, const Text& source, const Text& destination,
                  Text* reason) {
  if (!FileExists(files, source)) {
    *reason = u"安装包中没有文件 " + EscapeControls(source);
    return false;
  }
  Text folder = DestinationFolder(destination);
  if (folder.empty()) Raise(u"Unable to create directory");
  *reason = RefusalByText(target.installRoot, destination);
  if (!reason->empty()) return false;
  const VendorFile* vendorFile = FindVendorFile(target.vendor, target.packageDir, source);
  if (vendorFile == nullptr) {
    *reason = u"安装程序内置的安装包中没有文件 " + EscapeControls(source);
    return false;
  }
  // Checked before the destination is touched, so that a file changed under
  // the temporary folder leaves the installed one as it was.
  if (!HoldsVendorBytes(files, source, *vendorFile, reason)) return false;
  std::unique_ptr<HeldEntry> heldFolder = ForceHostFolder(files, target.installRoot, folder, reason);
  if (!heldFolder) return false;
  const uint32_t attributes = files.Attributes(destination);
  if (attributes != kInvalidAttributes && (attributes & kAttributeReparsePoint)) {
    *reason = u"目标是链接（符号链接或目录联接），安装程序不经链接写入";
    return false;
  }
  if (!files.Copy(source, destination, false, reason)) return false;
  // The source may have been swapped between the check and the copy: what
  // counts is what arrived, in a folder only administrators can write.
  Text message;
  std::unique_ptr<HeldEntry> copied = files.Hold(destination, false, &message);
  if (!copied) {
    *reason = u"复制后无法打开：" + message;
    return false;
  }
  *reason = RefusalByFinalPath(files, target.installRoot, *copied);
  if (!reason->empty()) return false;
  if (!HoldsVendorBytes(files, destination, *vendorFile, reason)) {
    // Held without the right to delete while it is read, which would bar the reading.
    copied.reset();
    if (std::unique_ptr<HeldEntry> wrong = files.Hold(destination, true, &message)) wrong->Delete(&message);
    return false;
  }
  return true;
}

void InstallEdition(const ActionContext& context, const VendorIndex& vendor, const InstallPlan& plan, EditionKey key,
                    std::vector<InstallFailure>* failures) {
  FileSystem& files = context.platform.files;
  const Text installRoot = InstallRootFor(context, key);
  const HostTarget target{installRoot, context.workArea.PackageDir(), vendor};
  for (const auto& [source, destination] : plan) {
    Text reason;
    if (!destination.empty() && destination.back() == u'\\') {
      reason = RefusalByText(installRoot, destination);
      if (reason.empty()) ForceHostFolder(files, installRoot, destination, &reason);
      if (!reason.empty()) failures->push_back({destination, reason});
    } else if (CopyIntoHost(files, target, source, destination, &reason)) {
      context.record->NoteInstalled(key, destination);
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
  const Text companionTool = context.record->CompanionToolPath();
  if (!FileExists(files, companionTool)) {
    Text ignored;
    CopyPackageFile(files, context.workArea.PackageDir() + kCompanionToolName, companionTool, &ignored);
  }
  const VendorIndex vendor = ReadVendorIndex(context.platform.resources);
  std::vector<InstallFailure> failures;
  for (int edition = 0; edition < kEditionCount; ++edition) {
    if (context.view.EditionChecked(edition) && context.plans[edition]) {
      InstallEdition(context, vendor, *context.plans[edition], EditionCatalogue[edition].key, &failures);
    }
  }
  context.record->NoteRelease(context.view.Caption());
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
    InstallRecord& record = *context.record;
    FileSystem& files = context.platform.files;
    bool deleted = false;
    std::vector<Text> remaining;
    std::vector<InstallFailure> refused;
    for (const Text& key : record.InstalledEditions()) {
      Text path = record.InstalledFile(key);
      const RemovalOutcome outcome = DeleteIfExists(files, InstallRootFor(context, key), path);
      deleted = outcome.removal == Removal::kDeleted;
      // The key is what lets a later uninstall find a file that stayed (held
      // open, for instance), and keeps a refused path in sight.
      if (outcome.removal == Removal::kRemains) {
        remaining.push_back(path);
      } else if (outcome.removal == Removal::kRefused) {
        refused.push_back({path, outcome.reason});
      } else {
        record.Forget(key);
      }
    }
    if (!remaining.empty() || !refused.empty()) {
      ShowError(context, UninstallFailureText(remaining, refused));
      return;
    }
    record.ForgetAll();
    context.view.SetUninstallEnabled(false);
    if (deleted) ShowNotice(context, u"Kavro插件已卸载");
  } catch (...) {
    // Uninstalling is best effort: whatever it could not do stays as it is, without a word.
  }
}
