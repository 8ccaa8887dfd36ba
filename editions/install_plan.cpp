#include "editions/install_plan.h"

#include <vector>

#include "platform/error.h"
#include "platform/escape_controls.h"
#include "platform/absolute_path.h"
#include "platform/path_rules.h"

namespace {

// Every piece that a ";" ends is a field, even an empty one; the piece after
// the last ";" is a field only when it holds something.
std::vector<TextView> SplitFields(TextView value) {
  std::vector<TextView> fields;
  size_t start = 0;
  for (size_t end; (end = value.find(u';', start)) != TextView::npos; start = end + 1) {
    fields.push_back(value.substr(start, end - start));
  }
  if (start < value.size()) fields.push_back(value.substr(start));
  return fields;
}

// "Entry "<key>" of section "<section>" <fault>: "<value>"".
[[noreturn]] void RaiseForEntry(const Text& section, const Text& name, TextView fault, const Text& value) {
  Raise(u"Entry \"" + EscapeControls(name) + u"\" of section \"" + EscapeControls(section) + u"\" " + Text(fault) +
        u": \"" + EscapeControls(value) + u"\"");
}

// A field is joined to its folder as plain text, so a rooted one, one with a
// drive or one that climbs with ".." would name a file anywhere on the disk.
bool StaysInsideItsFolder(TextView field) { return !IsRooted(field) && !HasDrive(field) && !HasParentPart(field); }

}  // namespace

Text InstallRootOf(const Text& hostRoot) {
  constexpr size_t kConfigFolderLength = 6;
  // "C:\Host\Config\" names the same folder as "C:\Host\Config"; cutting six
  // units off the first would leave "C:\Host\C", a folder that is not the host's.
  TextView root = hostRoot;
  if (!root.empty() && root.back() == u'\\') root.remove_suffix(1);
  if (root.size() < kConfigFolderLength) return Text(root);
  return Text(root.substr(0, root.size() - kConfigFolderLength));
}

std::optional<InstallPlan> BuildInstallPlan(const ProfileFile& config, const Text& packageDir, EditionKey key,
                                            const Text& hostRoot) {
  if (hostRoot.empty()) return std::nullopt;
  const Text installRoot = InstallRootOf(hostRoot);
  // A relative root (a short or relative ConfigDir, an unexpanded
  // "%ProgramFiles%...") would be taken from whatever folder is current, at
  // install and again at uninstall: no host this installer can write to.
  if (!IsAbsolutePath(installRoot)) return std::nullopt;
  const Text section = key;
  const std::vector<Text> names = config.ReadSection(section);
  InstallPlan plan;
  for (const Text& name : names) {
    const Text value = config.ReadString(section, name, Text());
    const std::vector<TextView> fields = SplitFields(value);
    // Installing needs both paths; an entry without them is a packaging fault
    // that must be fixed in the configuration, not skipped in silence.
    if (fields.size() < 2) {
      RaiseForEntry(section, name, u"needs a source and a destination separated by \";\"", value);
    }
    if (!StaysInsideItsFolder(fields[0]) || !StaysInsideItsFolder(fields[1])) {
      RaiseForEntry(section, name,
                    u"names a path outside the package or the host folder (from a root, with a drive, or with \"..\")",
                    value);
    }
    Text source = packageDir + Text(fields[0]);
    Text destination = installRoot + Text(fields[1]);
    if (!plan.emplace(std::move(source), std::move(destination)).second) Raise(u"Duplicates not allowed");
  }
  return plan;
}
