/*
 * Checks ParseInteger against a table of texts. Decimal takes an optional sign. Hexadecimal
 * follows 0x, 0X, $, x or X. Only leading spaces are allowed. The whole 32-bit range is accepted,
 * and a hex text above 0x7FFFFFFF wraps negative, so $FFFFFFFF gives -1.
 */
#include "platform/integer_text.h"

#include <gtest/gtest.h>

TEST(ParseInteger, AcceptsWholeNumbersOnly) {
  struct Case {
    const char16_t* text;
    bool ok;
    int32_t value;
  };
  const Case cases[] = {
      {u"1", true, 1},          {u"-1", true, -1},           {u"+7", true, 7},
      {u"0x10", true, 16},      {u"0X1f", true, 31},         {u"$1F", true, 31},
      {u"x10", true, 16},       {u"X10", true, 16},          {u" 2", true, 2},
      {u"   -$10", true, -16},  {u"0", true, 0},             {u"2147483647", true, 2147483647},
      {u"-2147483648", true, INT32_MIN},                     {u"$FFFFFFFF", true, -1},
      {u"", false, 0},          {u"0x", false, 0},           {u"$", false, 0},
      {u"yes", false, 0},       {u"1x", false, 0},           {u"2 ", false, 0},
      {u"2147483648", false, 0}, {u"-2147483649", false, 0}, {u"$100000000", false, 0},
      {u"--1", false, 0},       {u"$-1", false, 0},          {u"1.5", false, 0},
      {u"\t1", false, 0},       {u"\uFF11", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.text));
    // Only the successful cases read the value back, so a failing parse may leave this starting
    // value as it is or change it.
    int32_t value = 12345;
    EXPECT_EQ(ParseInteger(c.text, &value), c.ok);
    if (c.ok) {
      EXPECT_EQ(value, c.value);
    }
  }
}
