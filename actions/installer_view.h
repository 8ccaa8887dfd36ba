// The installer's window as the actions and the startup sequence use it: the
// edition check boxes, the uninstall button, the caption and the message
// boxes. The Win32 window implements it; tests use a fake whose boxes answer
// from a script.
#pragma once

#include <cstdint>

#include "platform/text.h"

enum : uint32_t {
  kMbOk = 0x00,
  kMbOkCancel = 0x01,
  kMbIconError = 0x10,
  kMbIconInformation = 0x40,
};

enum : int {
  kIdOk = 1,
  kIdCancel = 2,
};

// The title of every message box the installer shows.
inline const Text kMessageTitle = u"提示";

class InstallerView {
 public:
  virtual ~InstallerView() = default;
  // Edition check boxes, by position in EditionCatalogue.
  virtual bool EditionChecked(int edition) = 0;
  virtual void SetEditionChecked(int edition, bool checked) = 0;
  virtual void SetEditionEnabled(int edition, bool enabled) = 0;
  virtual void SetUninstallEnabled(bool enabled) = 0;
  virtual Text Caption() = 0;
  // A modal box owned by the main window; answers kIdOk, kIdCancel, or 0 when it cannot be shown.
  virtual int MessageBox(const Text& text, const Text& title, uint32_t style) = 0;
  // The application's error box: owned by the active window, error icon, OK only.
  virtual void ShowErrorBox(const Text& text, const Text& title) = 0;
};
