// The main window's logic: the state worked out once at start, the two actions
// and the removal of the work folder at the end. The Win32 window calls it.
#pragma once

#include <optional>

#include "actions/install_actions.h"
#include "actions/installer_view.h"
#include "editions/catalogue.h"
#include "package/install_record.h"
#include "package/work_area.h"
#include "platform/platform.h"
#include "platform/profile_file.h"
#include "platform/text.h"

class TForm1 {
 public:
  TForm1(Platform& platform, InstallerView& view);

  // Unpacks the package, opens the record, reads the package configuration,
  // finds the hosts, builds the plans and sets the controls, strictly in that
  // order. The first error ends it and is raised; what was made before stays,
  // and the controls keep their initial state.
  void FormCreate();
  // Removes the work folder; never raises.
  void FormClose();
  // Raises what the install action lets through.
  void btn_InstallClick();
  // Never raises.
  void btn_UninstallClick();

 private:
  ActionContext Context();

  Platform& platform_;
  InstallerView& view_;
  WorkArea workArea_;
  std::optional<InstallRecord> installRecord_;
  std::optional<ProfileFile> packageConfig_;
  SupportFlags supportFlags_{};
  HostRoots hostRoots_;
  InstallPlans installPlans_;
  bool started_ = false;
};
