// The character set of ZIP entry names written without the UTF-8 flag.
#pragma once

#include <string_view>

#include "platform/text.h"

Text FromCodePage437(std::string_view bytes);
