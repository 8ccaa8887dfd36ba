// The main window as the logic sees it, in its initial state, with message boxes
// that answer from a script and are all recorded.
#pragma once

#include <array>
#include <deque>
#include <functional>
#include <vector>

#include "actions/installer_view.h"
#include "editions/catalogue.h"

struct ShownBox {
  Text text;
  Text title;
  uint32_t style;
  bool operator==(const ShownBox&) const = default;
};

class FakeInstallerView : public InstallerView {
 public:
  FakeInstallerView();

  // The user ticks or unticks a box; a disabled box does not change.
  void Tick(int edition, bool checked = true);
  // The answers the next message boxes give, in order. A box shown with no
  // answer left fails the test and answers 0, as a box that cannot be shown.
  void Answer(std::initializer_list<int> answers);

  bool EditionChecked(int edition) override { return checked[edition]; }
  void SetEditionChecked(int edition, bool value) override { checked[edition] = value; }
  void SetEditionEnabled(int edition, bool value) override { enabled[edition] = value; }
  void SetUninstallEnabled(bool value) override { uninstallEnabled = value; }
  Text Caption() override { return caption; }
  int MessageBox(const Text& text, const Text& title, uint32_t style) override;
  void ShowErrorBox(const Text& text, const Text& title) override;

  std::array<bool, kEditionCount> checked{};
  std::array<bool, kEditionCount> enabled{};
  bool uninstallEnabled = false;
  Text caption = u"Kavro插件V1.20";
  std::vector<ShownBox> boxes;
  std::vector<ShownBox> errorBoxes;
  std::deque<int> answers;
  // Runs while a box is open, before it answers: what happens meanwhile elsewhere.
  std::function<void()> whileBoxOpen;
};

// The boxes the actions show.
ShownBox HostQuestionBox();
ShownBox InstalledBox();
ShownBox UninstalledBox();
