// Lower case as CharLowerW gives it, for the application title.
#pragma once

#include "platform/text.h"

Text LowerCase(TextView text);
