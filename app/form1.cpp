#include "app/form1.h"

#include "editions/host_detection.h"
#include "editions/install_plan.h"
#include "editions/support_flags.h"
#include "package/install_record.h"
#include "package/work_area.h"

TForm1::TForm1(Platform& platform, FormView& view) : platform_(platform), view_(view) {}

void TForm1::FormCreate() {
  // The work folder is known before anything can fail, so that closing removes it after a failed start too.
  workDir_ = GetWorkDir(platform_.folders);
  UnpackPayload(platform_, workDir_);
  installRecord_.emplace(OpenInstallRecord(platform_));
  const Text packageDir = workDir_ + u"install\\";
  packageConfig_.emplace(platform_.profiles, packageDir + u"install.ini");
  supportFlags_ = ReadSupportFlags(*packageConfig_);
  if (!IsWin64(platform_.wow64)) {
    for (int edition = 0; edition < kEditionCount; ++edition) {
      if (EditionCatalogue[edition].win64Only) supportFlags_[edition] = false;
    }
  }
  DetectHosts(platform_.registry, platform_.wow64, hostRoots_);
  for (int edition = 0; edition < kEditionCount; ++edition) {
    if (!supportFlags_[edition]) continue;
    BuildInstallPlan(*packageConfig_, packageDir, EditionCatalogue[edition].key, hostRoots_[edition],
                     supportFlags_[edition], installPlans_[edition]);
  }
  for (int edition = 0; edition < kEditionCount; ++edition) {
    view_.SetEditionChecked(edition, supportFlags_[edition]);
    view_.SetEditionEnabled(edition, supportFlags_[edition]);
  }
  if (installRecord_->SectionExists(u"已安装")) view_.SetUninstallEnabled(true);
  started_ = true;
}

void TForm1::FormClose() {
  try {
    RemoveWorkDir(platform_.files, workDir_);
  } catch (...) {
    // Leaving the work folder behind costs nothing the next start does not repair.
  }
}

void TForm1::btn_InstallClick() { RunInstall(Context()); }

void TForm1::btn_UninstallClick() { RunUninstall(Context()); }

ActionContext TForm1::Context() {
  return ActionContext{platform_,
                       view_,
                       workDir_,
                       SettingsDir,
                       installRecord_ ? &*installRecord_ : nullptr,
                       installPlans_,
                       hostRoots_,
                       started_};
}
