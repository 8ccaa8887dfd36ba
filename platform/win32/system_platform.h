// The Win32 services of the machine the installer runs on, made once.
#pragma once

#include "platform/platform.h"

Platform& SystemPlatform();
