// The two things a user does with the installer: copy the plug-in into the
// ticked editions, and delete again what the install record lists.
#pragma once

#include <vector>

#include "actions/vendor_bytes.h"
#include "actions/installer_view.h"
#include "editions/catalogue.h"
#include "package/install_record.h"
#include "package/work_area.h"
#include "platform/platform.h"
#include "platform/text.h"

// What the actions use of the main window's state; the window owns all of it.
struct ActionContext {
  Platform& platform;
  InstallerView& view;
  const WorkArea& workArea;
  InstallRecord* record;  // null while startup has not opened it
  const InstallPlans& plans;
  const HostRoots& hostRoots;  // as found at this start
  bool started;  // the startup sequence ran to its end
};

// A plan entry that could not be installed: where it should have gone, and why.
struct InstallFailure {
  Text destination;
  Text reason;
};

// The guard, the companion tool, every ticked edition in catalogue order, the
// release note, then the completion message, or an error box that lists every
// entry that failed. Errors are not caught.
void RunInstall(const ActionContext& context);

// Applies one edition's plan, noting each copied file under the edition's key;
// each entry that fails is added to *failures and the others go on.
void InstallEdition(const ActionContext& context, const VendorIndex& vendor, const InstallPlan& plan, EditionKey key,
                    std::vector<InstallFailure>* failures);

// Copies over an existing destination, making its folders first. False when the
// source is not a file or a folder or the copy fails, with the reason in *reason;
// raises for a destination that cannot be a path or has no folder.
bool CopyPackageFile(FileSystem& files, const Text& source, const Text& destination, Text* reason);

// What a copy into a host's folder tree is held to.
struct HostTarget {
  const Text& installRoot;  // of the host found at this start
  const Text& packageDir;
  const VendorIndex& vendor;
};

// CopyPackageFile for a host: the destination lies inside the install root, by
// its text and by where its folder, held open during the copy, resolves; and
// what arrives holds the vendor's bytes, or is deleted again.
bool CopyIntoHost(FileSystem& files, const HostTarget& target, const Text& source, const Text& destination,
                  Text* reason);

// The guard, then each recorded file deleted and its key removed once the file
// is gone. Files that stay keep their keys and are named in an error box; the
// list is cleared only when none stays. Never raises.
void RunUninstall(const ActionContext& context);
