// Integer text as the profile reader and the registry walk read it: optional
// leading spaces, an optional sign, then decimal digits or hexadecimal digits
// behind "0x", "0X", "$", "x" or "X"; the whole text must be the number and it
// must fit in a signed 32-bit integer.
#pragma once

#include <cstdint>

#include "platform/text.h"

bool ParseInteger(TextView text, int32_t* value);
