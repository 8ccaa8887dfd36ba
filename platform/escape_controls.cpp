/*
 * Rewrites C0 and C1 control units as "\x" with two uppercase hexadecimal digits.
 */
#include "platform/escape_controls.h"

Text EscapeControls(TextView text) {
  static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
  Text shown;
  shown.reserve(text.size());
  for (char16_t unit : text) {
    if (unit < 0x20 || (unit >= 0x7F && unit <= 0x9F)) {
      shown += u"\\x";
      // Escaped units are at most 0x9F, so both nibbles index the table: U+000A shows as "\x0A".
      shown += kDigits[unit >> 4];
      shown += kDigits[unit & 0xF];
    } else {
      shown += unit;
    }
  }
  return shown;
}
