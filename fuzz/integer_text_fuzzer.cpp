// Integer text from profile values and registry names: any UTF-16 text must
// parse without fault, and every accepted text must agree with an independent
// reading through 64-bit arithmetic.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/integer_text.h"

namespace {
// Independent reading of the same grammar: leading blanks, an optional sign, a "$", "x" or "0x"
// hex mark, then digits only. It fills value and returns true when the text is accepted.
bool Reference(TextView text, int32_t* value) {
  size_t i = 0;
  while (i < text.size() && text[i] == u' ') ++i;
  int sign = 1;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) sign = text[i++] == u'-' ? -1 : 1;
  int base = 10;
  if (i < text.size() && (text[i] == u'$' || text[i] == u'x' || text[i] == u'X')) {
    base = 16, ++i;
  } else if (i + 1 < text.size() && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X')) {
    base = 16, i += 2;
  }
  if (i == text.size()) return false;
  // Leading zeros do not count toward the digit cap, but the last digit is always kept, so "0000"
  // counts one significant digit.
  size_t digits = i;
  while (digits + 1 < text.size() && text[digits] == u'0') ++digits;
  // Twelve digits bound the magnitude below 16^12, far under the int64 limit, so the loop below
  // cannot overflow; any longer text is refused.
  if (text.size() - digits > 12) {
    for (; i < text.size(); ++i) {
      char16_t c = text[i];
      bool digit = (c >= u'0' && c <= u'9') || (base == 16 && ((c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F')));
      if (!digit) return false;
    }
    return false;  // too many significant digits for 32 bits
  }
  int64_t magnitude = 0;
  for (; i < text.size(); ++i) {
    char16_t c = text[i];
    int digit = c >= u'0' && c <= u'9' ? c - u'0'
              : base == 16 && c >= u'a' && c <= u'f' ? c - u'a' + 10
              : base == 16 && c >= u'A' && c <= u'F' ? c - u'A' + 10 : -1;
    if (digit < 0) return false;
    magnitude = magnitude * base + digit;
  }
  if (base == 16) {
    // Hex accepts the whole unsigned 32-bit range and wraps it into int32: "0xFFFFFFFF" and "-0x1"
    // both give -1.
    if (magnitude > 0xFFFFFFFFll) return false;
    *value = static_cast<int32_t>(static_cast<uint32_t>(sign < 0 ? -magnitude : magnitude));
    return true;
  }
  // Decimal must fit int32 after the sign: "-2147483648" passes, "2147483648" fails.
  int64_t signedValue = sign * magnitude;
  if (signedValue < INT32_MIN || signedValue > INT32_MAX) return false;
  *value = static_cast<int32_t>(signedValue);
  return true;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Input bytes are read as UTF-16 units, and an odd last byte is dropped.
  Text text(size / 2, u'\0');
  std::memcpy(text.data(), data, text.size() * 2);
  int32_t got = 0, want = 0;
  bool ok = ParseInteger(text, &got);
  // Acceptance and the parsed value must both agree with the reference.
  if (ok != Reference(text, &want) || (ok && got != want)) std::abort();
  return 0;
}
