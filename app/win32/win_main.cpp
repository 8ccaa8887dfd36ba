// The program: make the window, run the startup sequence inside its creation,
// show it and serve it until it closes. No command line is read.
#include <new>

#include "app/error_box.h"
#include "app/form1.h"
#include "app/win32/application.h"
#include "app/win32/dll_safety.h"
#include "app/win32/main_window.h"
#include "platform/error.h"
#include "platform/win32/system_platform.h"

namespace {

// A package or a record far larger than expected can exhaust memory; the
// user then reads so in the error box instead of seeing the installer vanish.
void RunWithMemoryGuard(InstallerView& view, const Text& exePath, const std::function<void()>& handler) {
  RunGuarded(view, exePath, [&] {
    try {
      handler();
    } catch (const std::bad_alloc&) {
      Raise(u"The installer ran out of memory; nothing more was done. Close other programs and try again.");
    }
  });
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int showCommand) {
  LoadDllsFromSystemFolderOnly();

  const Text exePath = ExecutablePath();
  MainWindow window(instance);
  if (!window.Created()) return 1;
  TForm1 form(SystemPlatform(), window);
  // Errors that a handler lets through go to the error box and the window goes on.
  auto guarded = [&](void (TForm1::*handler)()) {
    return [&form, &window, &exePath, handler] { RunWithMemoryGuard(window, exePath, [&] { (form.*handler)(); }); };
  };
  window.SetEvents({guarded(&TForm1::btn_InstallClick), guarded(&TForm1::btn_UninstallClick),
                    [&form] { form.FormClose(); }});

  // Startup runs before the window is shown, so a failed start's box comes first.
  RunWithMemoryGuard(window, exePath, [&] { form.FormCreate(); });
  window.Show(showCommand);
  return RunMessageLoop(window.handle());
}
