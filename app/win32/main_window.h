// The installer's one window: twelve edition check boxes in a group box, the
// install and uninstall buttons, a headline and a credit line.
#pragma once

#include <windows.h>
// InstallerView::MessageBox keeps its name here as in every other unit.
#undef MessageBox

#include <array>
#include <functional>

#include "actions/installer_view.h"
#include "app/win32/controls.h"
#include "app/win32/form.h"
#include "editions/catalogue.h"

class MainWindow final : public Form, public InstallerView {
 public:
  struct Events {
    std::function<void()> install;
    std::function<void()> uninstall;
    std::function<void()> close;  // before the window goes
  };

  // Makes the window and its controls, hidden; Created() tells whether that worked.
  explicit MainWindow(HINSTANCE instance);

  bool Created() const { return handle() != nullptr; }
  void SetEvents(Events events) { events_ = std::move(events); }
  void Show(int showCommand);

  bool EditionChecked(int edition) override;
  void SetEditionChecked(int edition, bool checked) override;
  void SetEditionEnabled(int edition, bool enabled) override;
  void SetUninstallEnabled(bool enabled) override;
  Text Caption() override;
  int MessageBox(const Text& text, const Text& title, uint32_t style) override;
  void ShowErrorBox(const Text& text, const Text& title) override;

 private:
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  void MakeControls();
  Box Place(int left, int top, int width, int height) const;
  // Keyboard focus as a dialog keeps it: the control that had it when the window
  // was left gets it back, else the first enabled tab stop.
  void RememberFocus();
  void NoteFocusBeforeBox();
  void RestoreFocus();
  HWND FirstTabStop() const;

  ScopedFont windowFont_, headlineFont_, uninstallFont_, creditFont_;
  std::array<HWND, kEditionCount> editions_{};
  HWND uninstall_ = nullptr;
  HWND headline_ = nullptr;
  HWND focus_ = nullptr;
  Events events_;
};
