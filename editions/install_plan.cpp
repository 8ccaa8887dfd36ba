#include "editions/install_plan.h"

#include <vector>

#include "platform/error.h"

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

void BuildInstallPlan(const ProfileFile& config, const Text& packageDir, EditionKey key, const Text& hostRoot,
                      bool& supportFlag, std::optional<InstallPlan>& plan) {
  if (hostRoot.empty()) {
    supportFlag = false;
    return;
  }
  const Text installRoot = InstallRootOf(hostRoot);
  const Text section = key;
  const std::vector<Text> names = config.ReadSection(section);
  plan.emplace();
  for (const Text& name : names) {
    const Text value = config.ReadString(section, name, Text());
    const std::vector<TextView> fields = SplitFields(value);
    // Installing needs both paths; an entry without them is a packaging fault
    // that must be fixed in the configuration, not skipped in silence.
    if (fields.size() < 2) {
      Raise(u"Entry \"" + name + u"\" of section \"" + section +
            u"\" needs a source and a destination separated by \";\": \"" + value + u"\"");
    }
    Text source = packageDir + Text(fields[0]);
    Text destination = installRoot + Text(fields[1]);
    if (!plan->emplace(std::move(source), std::move(destination)).second) Raise(u"Duplicates not allowed");
  }
}
