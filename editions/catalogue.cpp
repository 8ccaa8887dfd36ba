#include "editions/catalogue.h"

const std::array<Edition, kEditionCount> EditionCatalogue = {{
    {u"X4", u"chk_X4", u"X4", 14, false},
    {u"X5", u"chk_X5", u"X5", 15, false},
    {u"X6_32", u"chk_X632", u"X6", 16, false},
    {u"X6_64", u"chk_X664", u"X6 64", 16, true},
    {u"X7_32", u"chk_X732", u"X7", 17, false},
    {u"X7_64", u"chk_X764", u"X7 64", 17, true},
    {u"X8_32", u"chk_X832", u"X8", 18, false},
    {u"X8_64", u"chk_X864", u"X8 64", 18, true},
    {u"2017_32", u"chk_201732", u"2017", 19, false},
    {u"2017_64", u"chk_201764", u"2017 64", 19, true},
    {u"2018_32", u"chk_201832", u"2018", 20, false},
    {u"2018_64", u"chk_201864", u"2018 64", 20, true},
}};

std::optional<HostFill> LookupEdition(int majorVersion, RegistryView view) {
  // X4 and X5 are one edition for either host build: the 64-bit view's find
  // wins, and within the 32-bit view the first find wins.
  if (majorVersion == 14 || majorVersion == 15) {
    return HostFill{majorVersion - 14, view == RegistryView::k64Bit ? FillRule::kSet : FillRule::kSetIfEmpty};
  }
  if (majorVersion >= 16 && majorVersion <= 20) {
    int first = 2 + (majorVersion - 16) * 2;
    return HostFill{view == RegistryView::k64Bit ? first + 1 : first, FillRule::kSet};
  }
  return std::nullopt;
}
