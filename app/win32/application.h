// What the program needs around its one window: its own path, and the
// message loop that runs until the window is gone.
#pragma once

#include <windows.h>

#include "platform/text.h"

// The full path of the running executable.
Text ExecutablePath();

// Runs until the main window has been destroyed; Tab moves between its
// controls. Answers the process's exit code.
int RunMessageLoop(HWND mainWindow);
