/*
 * Converts UTF-16 Text to and from UTF-8 and UTF-16LE bytes, and compares or upper-cases text by
 * ASCII letters only. A surrogate pair joins into one code point before it is encoded. A lone
 * surrogate is written as a three-byte sequence. On decoding, each byte that cannot start or
 * finish a sequence becomes U+FFFD, and decoding starts again at the next byte.
 */
#include "platform/text.h"

#include <algorithm>

std::string ToUtf8(TextView text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    // D83D followed by DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600 and uses up both units.
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    }
    // The branch is chosen by the code point's range: below 0x80 takes one byte, below 0x800 two,
    // below 0x10000 three, and anything larger four.
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

Text FromUtf8(std::string_view utf8) {
  Text out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    unsigned char b = static_cast<unsigned char>(utf8[i]);
    char32_t c;
    size_t extra;
    if (b < 0x80) { c = b; extra = 0; }
    else if ((b & 0xE0) == 0xC0) { c = b & 0x1F; extra = 1; }
    else if ((b & 0xF0) == 0xE0) { c = b & 0x0F; extra = 2; }
    else if ((b & 0xF8) == 0xF0) { c = b & 0x07; extra = 3; }
    else { out += u'\uFFFD'; ++i; continue; }
    bool ok = true;
    for (size_t k = 1; k <= extra; ++k) {
      // A sequence cut off by the end of the input or by a byte not of the form 10xxxxxx fails at
      // this point.
      if (i + k >= utf8.size() || (static_cast<unsigned char>(utf8[i + k]) & 0xC0) != 0x80) { ok = false; break; }
      c = (c << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    }
    // Only the lead byte is consumed, so the bytes that follow are read again as possible lead
    // bytes.
    if (!ok) { out += u'\uFFFD'; ++i; continue; }
    i += extra + 1;
    // 0x1F600 minus 0x10000 is 0xF600, which splits into D800 + 0x3D = D83D and DC00 + 0x200 =
    // DE00.
    if (c >= 0x10000) {
      c -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (c >> 10));
      out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    } else {
      out += static_cast<char16_t>(c);
    }
  }
  return out;
}

Text FromUtf16Le(std::string_view bytes) {
  // An odd last byte is dropped, because size / 2 rounds down.
  Text text(bytes.size() / 2, u'\0');
  for (size_t i = 0; i < text.size(); ++i) {
    text[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                    static_cast<unsigned char>(bytes[2 * i + 1]) << 8);
  }
  return text;
}

std::string ToUtf16Le(TextView text) {
  std::string bytes;
  for (char16_t c : text) {
    // Low byte first, as UTF-16LE requires.
    bytes += static_cast<char>(c & 0xFF);
    bytes += static_cast<char>(c >> 8);
  }
  return bytes;
}

char16_t AsciiUpper(char16_t unit) {
  // Only a to z change; accented and non-Latin letters stay as they are.
  return unit >= u'a' && unit <= u'z' ? static_cast<char16_t>(unit - u'a' + u'A') : unit;
}

Text AsciiUpper(TextView text) {
  Text upper(text);
  for (char16_t& unit : upper) unit = AsciiUpper(unit);
  return upper;
}

// Texts of different lengths never match, and each pair of units is compared after upper-casing.
bool SameIgnoringAsciiCase(TextView a, TextView b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char16_t x, char16_t y) { return AsciiUpper(x) == AsciiUpper(y); });
}
