// The two things a user does with the installer: copy the plug-in into the
// ticked editions, and delete again what the install record lists.
#pragma once

#include "app/form_view.h"
#include "editions/catalogue.h"
#include "platform/platform.h"
#include "platform/profile_file.h"
#include "platform/text.h"

// What the actions use of the main window's state; the window owns all of it.
struct ActionContext {
  Platform& platform;
  FormView& view;
  const Text& workDir;
  const Text& settingsDir;
  ProfileFile* record;  // null while startup has not opened it
  const InstallPlans& plans;
  bool started;  // the startup sequence ran to its end
};

// The guard, the companion tool, every ticked edition in catalogue order, the
// release note and the completion message. Errors are not caught.
void RunInstall(const ActionContext& context);

// Applies one edition's plan, noting each copied file under the edition's key.
void InstallEdition(const ActionContext& context, const InstallPlan& plan, EditionKey key);

// Copies over an existing destination, making its folders first. False when the
// source is not a file or the copy fails; raises for a destination that cannot
// be a path or has no folder.
bool CopyPackageFile(FileSystem& files, const Text& source, const Text& destination);

// The guard, then every recorded file deleted and the list cleared. Never raises.
void RunUninstall(const ActionContext& context);
