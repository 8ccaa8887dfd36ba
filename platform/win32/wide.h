// Text handed to the wide-character Windows functions: both are UTF-16, so a
// pointer to the one serves as a pointer to the other.
#pragma once

#include "platform/text.h"

inline const wchar_t* Wide(const Text& text) { return reinterpret_cast<const wchar_t*>(text.c_str()); }
inline const wchar_t* Wide(const char16_t* text) { return reinterpret_cast<const wchar_t*>(text); }
