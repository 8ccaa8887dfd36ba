// The commands of kavro-pack, each given its arguments after the command name.
#pragma once

#include <vector>

#include "platform/text.h"

enum ExitStatus : int { kSuccess = 0, kPackageError = 1, kUsageError = 2 };

// The whole command line less the program name.
int RunKavroPack(const std::vector<Text>& arguments);
