/*
 * Checks the path's text against the install root, holds the file open with the right to delete,
 * checks where that handle resolves, deletes through it and finally looks at the path again to
 * decide the outcome.
 */
#include "actions/delete_if_exists.h"

#include "actions/containment.h"
#include "platform/force_folders.h"

RemovalOutcome DeleteIfExists(FileSystem& files, const Text& installRoot, const Text& path) {
  // An empty value names nothing at all.
  if (path.empty()) return {Removal::kAbsent, Text()};
  Text reason = RefusalByText(installRoot, path);
  if (!reason.empty()) return {Removal::kRefused, reason};
  Text message;
  std::unique_ptr<HeldEntry> held = files.Hold(path, true, &message);
  if (!held) {
    if (files.Attributes(path) == kInvalidAttributes) return {Removal::kAbsent, Text()};
    return {Removal::kRemains, message};
  }
  if (held->IsFolder()) return {Removal::kAbsent, Text()};
  reason = RefusalByFinalPath(files, installRoot, *held);
  if (!reason.empty()) return {Removal::kRefused, reason};
  const bool deleted = held->Delete(&message);
  held.reset();  // the file goes when its last handle closes
  // The outcome follows what is at the path now: a failed Delete whose file is gone anyway counts
  // as kAbsent.
  if (FileExists(files, path)) return {Removal::kRemains, message};
  return {deleted ? Removal::kDeleted : Removal::kAbsent, Text()};
}
