#include "platform/text_case.h"

#include <cstdint>

namespace {

// A run of capital letters: every stride-th code from first to last maps to code + delta.
struct CaseRange {
  char16_t first;
  char16_t last;
  int16_t delta;
  uint8_t stride;
};

// The capitals of Basic Latin, Latin-1, Latin Extended-A, Greek and Cyrillic, with
// the lower-case mapping that Windows uses for them.
constexpr CaseRange kRanges[] = {
    {u'A', u'Z', 32, 1},
    {0x00C0, 0x00D6, 32, 1},
    {0x00D8, 0x00DE, 32, 1},
    {0x0100, 0x012E, 1, 2},
    {0x0130, 0x0130, -199, 1},  // I with dot above becomes a plain i
    {0x0132, 0x0136, 1, 2},
    {0x0139, 0x0147, 1, 2},
    {0x014A, 0x0176, 1, 2},
    {0x0178, 0x0178, -121, 1},
    {0x0179, 0x017D, 1, 2},
    {0x0386, 0x0386, 38, 1},
    {0x0388, 0x038A, 37, 1},
    {0x038C, 0x038C, 64, 1},
    {0x038E, 0x038F, 63, 1},
    {0x0391, 0x03A1, 32, 1},
    {0x03A3, 0x03AB, 32, 1},
    {0x03D8, 0x03EE, 1, 2},
    {0x0400, 0x040F, 80, 1},
    {0x0410, 0x042F, 32, 1},
    {0x0460, 0x0480, 1, 2},
    {0x048A, 0x04BE, 1, 2},
    {0x04C0, 0x04C0, 15, 1},
    {0x04C1, 0x04CD, 1, 2},
    {0x04D0, 0x052E, 1, 2},
};

char16_t LowerUnit(char16_t unit) {
  for (const CaseRange& range : kRanges) {
    if (unit >= range.first && unit <= range.last && (unit - range.first) % range.stride == 0) {
      return static_cast<char16_t>(unit + range.delta);
    }
  }
  return unit;
}

}  // namespace

Text LowerCase(TextView text) {
  Text lower(text);
  for (char16_t& unit : lower) unit = LowerUnit(unit);
  return lower;
}
