#include "app/error_box.h"

#include "platform/error.h"
#include "platform/text_case.h"

Text ErrorBoxText(TextView message) {
  Text text(message);
  // The "." code unit precedes letters and CJK characters, so "...directory" gains a stop while
  // "!" does not.
  if (!text.empty() && text.back() > u'.') text += u'.';
  return text;
}

Text ApplicationTitle(TextView exePath) {
  size_t folderEnd = exePath.find_last_of(u"\\:");
  TextView name = folderEnd == TextView::npos ? exePath : exePath.substr(folderEnd + 1);
  // "Kavro.exe" gives "Kavro" here.
  name = name.substr(0, name.find(u'.'));
  if (name.empty()) return Text();
  return Text(1, name.front()) + LowerCase(name.substr(1));
}

void RunGuarded(InstallerView& view, TextView exePath, const std::function<void()>& handler) {
  try {
    handler();
  } catch (const Error& error) {
    view.ShowErrorBox(ErrorBoxText(error.message), ApplicationTitle(exePath));
  }
}
