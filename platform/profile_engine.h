// The rules of GetPrivateProfileStringW and WritePrivateProfileStringW applied
// to the bytes of a profile (INI) file, so that a Linux build reads and writes
// profile files exactly as Windows does.
//
// A file that begins with the UTF-16LE byte-order mark is UTF-16; any other
// file (a missing one included) is text in the ANSI code page given. Untouched
// lines keep their bytes, line ends included; lines written anew end in CR LF.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// GetPrivateProfileStringW over the file's bytes (a missing file reads as empty).
uint32_t ProfileRead(std::string_view file, unsigned codePage, const char16_t* section,
                     const char16_t* key, const char16_t* fallback, char16_t* buffer, uint32_t size);

// WritePrivateProfileStringW with a section named: sets a value, deletes a key
// (value null) or erases the section (key null) in *file. Where a name stands
// twice, the first section and the first key of that name count.
void ProfileWrite(std::string* file, unsigned codePage, const char16_t* section, const char16_t* key,
                  const char16_t* value);
