// The application's error box: how an error that a handler lets through is shown.
#pragma once

#include "platform/text.h"

// The message with a full stop appended when its last character comes after "." in code order.
Text ErrorBoxText(TextView message);
