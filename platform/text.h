// Texts are UTF-16 in every build, so that limits such as 260 or 2047
// characters count the same units on Linux as on Windows.
#pragma once

#include <string>
#include <string_view>

using Text = std::u16string;
using TextView = std::u16string_view;

// Conversions at the edges (file names on Linux, test output).
std::string ToUtf8(TextView text);
Text FromUtf8(std::string_view utf8);
// UTF-16 little-endian bytes, as Windows keeps text in files; a stray last byte is dropped.
std::string ToUtf16Le(TextView text);
Text FromUtf16Le(std::string_view bytes);

// Letters a to z as A to Z, every other unit as it is.
char16_t AsciiUpper(char16_t unit);
Text AsciiUpper(TextView text);
// Equal but for the letter case of a to z: how Windows matches resource names,
// registry names and the host's executable name.
bool SameIgnoringAsciiCase(TextView a, TextView b);
