#include "app/form1.h"

#include "editions/host_detection.h"
#include "editions/install_plan.h"
#include "editions/support_flags.h"

TForm1::TForm1(Platform& platform, InstallerView& view) : platform_(platform), view_(view) {}

void TForm1::FormCreate() {
  // The work folder is known before anything can fail, so that closing removes it after a failed start too.
  workArea_ = WorkArea(GetWorkDir(platform_.folders));
  UnpackPayload(platform_.files, platform_.resources, workArea_.WorkDir());
  installRecord_.emplace(OpenInstallRecord(platform_.folders, platform_.files, platform_.profiles));
  packageConfig_.emplace(platform_.profiles, workArea_.PackageDir() + u"install.ini");
  supportFlags_ = ReadSupportFlags(*packageConfig_);
  if (!IsWin64(platform_.wow64)) {
    for (int edition = 0; edition < kEditionCount; ++edition) {
      if (EditionCatalogue[edition].win64Only) supportFlags_[edition] = false;
    }
  }
  DetectHosts(platform_.registry, platform_.wow64, hostRoots_);
  for (int edition = 0; edition < kEditionCount; ++edition) {
    if (!supportFlags_[edition]) continue;
    installPlans_[edition] =
        BuildInstallPlan(*packageConfig_, workArea_.PackageDir(), EditionCatalogue[edition].key, hostRoots_[edition]);
    // An edition without a host to install into is not offered.
    if (!installPlans_[edition]) supportFlags_[edition] = false;
  }
  for (int edition = 0; edition < kEditionCount; ++edition) {
    view_.SetEditionChecked(edition, supportFlags_[edition]);
    view_.SetEditionEnabled(edition, supportFlags_[edition]);
  }
  if (installRecord_->AnyInstalled()) view_.SetUninstallEnabled(true);
  started_ = true;
}

void TForm1::FormClose() {
  try {
    RemoveWorkDir(platform_.files, workArea_.WorkDir());
  } catch (...) {
    // Leaving the work folder behind costs nothing the next start does not repair.
  }
}

void TForm1::btn_InstallClick() { RunInstall(Context()); }

void TForm1::btn_UninstallClick() { RunUninstall(Context()); }

ActionContext TForm1::Context() {
  return ActionContext{platform_,    view_,      workArea_, installRecord_ ? &*installRecord_ : nullptr,
                       installPlans_, hostRoots_, started_};
}
