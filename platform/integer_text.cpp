/*
 * Parses a signed 32-bit integer, decimal or hexadecimal, building an unsigned magnitude in 64
 * bits and applying the sign at the end.
 */
#include "platform/integer_text.h"

bool ParseInteger(TextView text, int32_t* value) {
  size_t i = 0;
  while (i < text.size() && text[i] == u' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';

  unsigned base = 10;
  if (i < text.size() && (text[i] == u'$' || text[i] == u'x' || text[i] == u'X')) {
    base = 16;
    ++i;
  } else if (i + 1 < text.size() && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X')) {
    base = 16;
    i += 2;
  }
  // Empty text, or a sign or prefix without digits, is no number.
  if (i == text.size()) return false;

  // Decimal numbers must fit the signed range; hexadecimal ones may use all
  // 32 bits and are read as their two's-complement value ("$FFFFFFFF" is -1).
  const uint64_t limit = base == 16 ? 0xFFFFFFFFull : (negative ? 0x80000000ull : 0x7FFFFFFFull);
  uint64_t magnitude = 0;
  for (; i < text.size(); ++i) {
    char16_t c = text[i];
    unsigned digit;
    if (c >= u'0' && c <= u'9') digit = c - u'0';
    else if (base == 16 && c >= u'a' && c <= u'f') digit = c - u'a' + 10;
    else if (base == 16 && c >= u'A' && c <= u'F') digit = c - u'A' + 10;
    else return false;
    magnitude = magnitude * base + digit;
    // Checking after each digit keeps the magnitude below 16 times the limit plus 16, so it never
    // wraps.
    if (magnitude > limit) return false;
  }
  uint32_t bits = static_cast<uint32_t>(magnitude);
  // Negation in unsigned arithmetic: "-2147483648" gives 0x80000000, the int32 minimum, and "-$1"
  // gives 0xFFFFFFFF, which is -1.
  if (negative) bits = 0u - bits;
  *value = static_cast<int32_t>(bits);
  return true;
}
