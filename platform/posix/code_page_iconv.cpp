/*
 * Converts between text and a Windows ANSI code page through iconv, with UTF-16LE bytes in
 * between. Input iconv cannot convert is replaced, by U+FFFD when decoding and by '?' when
 * encoding, and conversion resumes after it. A code page iconv does not know falls back to mapping
 * each byte to the unit of the same value, and back.
 */
#include <iconv.h>

#include <algorithm>
#include <cerrno>

#include "platform/code_page.h"
#include "platform/unique_handle.h"

namespace {

struct IconvTraits {
  using Value = iconv_t;
  // iconv_open returns (iconv_t)-1 on failure, so that is the empty value.
  static Value None() { return reinterpret_cast<iconv_t>(-1); }
  static bool Valid(Value handle) { return handle != None(); }
  static void Close(Value handle) { iconv_close(handle); }
};

class Converter {
 public:
  Converter(const std::string& to, const std::string& from) : handle_(iconv_open(to.c_str(), from.c_str())) {}

  bool ok() const { return handle_.valid(); }
  // Converts as much as it can; false at input it cannot convert (errno tells why).
  bool Run(const char** in, size_t* inLeft, std::string* out) {
    while (*inLeft > 0) {
      char chunk[1024];
      char* to = chunk;
      size_t toLeft = sizeof(chunk);
      size_t done = iconv(handle_.get(), const_cast<char**>(in), inLeft, &to, &toLeft);
      out->append(chunk, sizeof(chunk) - toLeft);
      // E2BIG only means the chunk filled up; its output is kept and the loop goes on. Any other
      // error stops with *in at the input that could not be converted.
      if (done == static_cast<size_t>(-1) && errno != E2BIG) return false;
    }
    return true;
  }

 private:
  UniqueHandle<IconvTraits> handle_;
};

// Windows numbers UTF-8 as a code page of its own; iconv knows it by name.
std::string CodePageName(unsigned codePage) { return codePage == 65001 ? "UTF-8" : "CP" + std::to_string(codePage); }

}  // namespace

Text DecodeAnsi(std::string_view bytes, unsigned codePage) {
  Converter converter("UTF-16LE", CodePageName(codePage));
  if (!converter.ok()) return Text(bytes.begin(), bytes.end());
  Text text;
  const char* in = bytes.data();
  size_t inLeft = bytes.size();
  std::string units;
  while (!converter.Run(&in, &inLeft, &units)) {
    text += FromUtf16Le(units) + u'\uFFFD';
    units.clear();
    // Each failing byte is skipped on its own and leaves one U+FFFD.
    ++in;
    --inLeft;
  }
  return text + FromUtf16Le(units);
}

std::string EncodeAnsi(TextView text, unsigned codePage) {
  Converter converter(CodePageName(codePage), "UTF-16LE");
  std::string units = ToUtf16Le(text);
  std::string bytes;
  if (!converter.ok()) {
    for (char16_t c : text) bytes += c < 0x100 ? static_cast<char>(c) : '?';
    return bytes;
  }
  const char* in = units.data();
  size_t inLeft = units.size();
  while (!converter.Run(&in, &inLeft, &bytes)) {
    bytes += '?';
    // One UTF-16 unit is two bytes; in[1] is the high byte of a little-endian unit, and 0xD8 to
    // 0xDB there marks a high surrogate, whose pair of four bytes is skipped as one '?'.
    size_t skip = std::min<size_t>(inLeft, 2);
    // A surrogate pair is one character.
    if (inLeft >= 4 && (static_cast<unsigned char>(in[1]) & 0xFC) == 0xD8) skip = 4;
    in += skip;
    inLeft -= skip;
  }
  return bytes;
}
