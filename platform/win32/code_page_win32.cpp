/*
 * Converts between bytes in a given Windows code page and UTF-16 text with the usual two-call
 * pattern: one call sizes the result, and a second fills it. When the system cannot convert, each
 * direction falls back to a simple mapping instead of failing.
 */
#include <windows.h>

#include "platform/code_page.h"

Text DecodeAnsi(std::string_view bytes, unsigned codePage) {
  if (bytes.empty()) return Text();
  int size = static_cast<int>(bytes.size());
  int units = MultiByteToWideChar(codePage, 0, bytes.data(), size, nullptr, 0);
  if (units <= 0) return Text(bytes.begin(), bytes.end());
  Text text(static_cast<size_t>(units), u'\0');
  MultiByteToWideChar(codePage, 0, bytes.data(), size, reinterpret_cast<wchar_t*>(text.data()), units);
  return text;
}

std::string EncodeAnsi(TextView text, unsigned codePage) {
  if (text.empty()) return std::string();
  auto* units = reinterpret_cast<const wchar_t*>(text.data());
  int size = static_cast<int>(text.size());
  int bytes = WideCharToMultiByte(codePage, 0, units, size, nullptr, 0, nullptr, nullptr);
  if (bytes <= 0) {
    std::string fallback;
    // Units below 0x100 pass as single bytes, and any other unit becomes '?'. For example, u'é'
    // (0xE9) stays 0xE9, and u'€' (0x20AC) becomes '?'.
    for (char16_t c : text) fallback += c < 0x100 ? static_cast<char>(c) : '?';
    return fallback;
  }
  std::string out(static_cast<size_t>(bytes), '\0');
  WideCharToMultiByte(codePage, 0, units, size, out.data(), bytes, nullptr, nullptr);
  return out;
}
