#include "actions/containment.h"

#include "platform/escape_controls.h"
#include "platform/absolute_path.h"
#include "platform/path_rules.h"

Text RefusalByText(const Text& installRoot, const Text& path) {
  if (installRoot.empty() || !IsAbsolutePath(installRoot)) return u"本次启动未找到该版本的 CorelDRAW 安装目录";
  if (!IsAbsolutePath(path)) return u"不是完整路径";
  if (HasParentPart(path)) return u"路径含有 \"..\"";
  if (!IsInsideFolder(installRoot, path)) return u"不在 CorelDRAW 安装目录 " + EscapeControls(installRoot) + u" 内";
  return Text();
}

Text RefusalByFinalPath(FileSystem& files, const Text& installRoot, HeldEntry& held) {
  // The root is resolved too: it may itself be reached through a link or a
  // short name, and only the two resolved paths can be compared.
  Text message;
  std::unique_ptr<HeldEntry> root = files.Hold(installRoot, false, &message);
  if (!root) return u"无法打开 CorelDRAW 安装目录 " + EscapeControls(installRoot) + u"：" + message;
  const Text rootPath = root->FinalPath();
  const Text heldPath = held.FinalPath();
  if (rootPath.empty() || heldPath.empty()) return u"系统无法确定其实际位置";
  // A folder may be the root itself; a file never is.
  if (!IsSameFolder(rootPath, heldPath) && !IsInsideFolder(rootPath, heldPath)) {
    return u"经链接或目录联接实际指向 " + EscapeControls(heldPath) + u"，不在 CorelDRAW 安装目录内";
  }
  return Text();
}
