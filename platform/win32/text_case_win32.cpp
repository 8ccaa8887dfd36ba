/*
 * Lower-cases a copy of the text in place through CharLowerBuffW.
 */
#include "platform/text_case.h"

#include <windows.h>

Text LowerCase(TextView text) {
  Text lower(text);
  if (!lower.empty()) CharLowerBuffW(reinterpret_cast<wchar_t*>(lower.data()), static_cast<DWORD>(lower.size()));
  return lower;
}
