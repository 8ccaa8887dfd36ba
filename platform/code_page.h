// Text in a Windows ANSI code page, converted as Windows converts it.
#pragma once

#include <string>
#include <string_view>

#include "platform/text.h"

// A byte the code page does not define reads as U+FFFD; a code page that the
// system does not know reads byte for byte.
Text DecodeAnsi(std::string_view bytes, unsigned codePage);

// A character the code page cannot hold becomes "?", as WideCharToMultiByte makes it.
std::string EncodeAnsi(TextView text, unsigned codePage);
