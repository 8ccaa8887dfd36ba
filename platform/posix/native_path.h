// A Windows path as a Linux file name: UTF-8, each backslash standing for a slash.
#pragma once

#include <string>

#include "platform/text.h"

std::string NativePath(TextView path);
