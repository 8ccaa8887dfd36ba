// The application's error box: how an error that a handler lets through is shown.
#pragma once

#include <functional>

#include "actions/installer_view.h"
#include "platform/text.h"

// The message with a full stop appended when its last character comes after "." in code order.
Text ErrorBoxText(TextView message);

// The executable's file name without its folder and without everything from its
// first ".", every character after the first in lower case.
Text ApplicationTitle(TextView exePath);

// Runs an event handler as the application does: an error that leaves it is
// shown in the error box, and the program goes on.
void RunGuarded(InstallerView& view, TextView exePath, const std::function<void()>& handler);
