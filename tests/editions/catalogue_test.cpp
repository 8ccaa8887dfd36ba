/*
 * Checks that LookupEdition maps a major version and registry view to a catalogue index and fill
 * rule, and that the EditionCatalogue entry at that index agrees with the lookup.
 */
#include "editions/catalogue.h"

#include <gtest/gtest.h>

TEST(Catalogue, LookupByMajorVersionAndView) {
  struct Case {
    int major;
    RegistryView view;
    int edition;  // -1: none
    FillRule rule;
  };
  // Majors 14 and 15 give one edition for both views: the 64-bit view sets it and the 32-bit view
  // fills it only while empty. From 16 on, each view has its own edition, and majors 13, 21, 0 and
  // -16 give none.
  const Case cases[] = {
      {14, RegistryView::k64Bit, 0, FillRule::kSet},      {14, RegistryView::k32Bit, 0, FillRule::kSetIfEmpty},
      {15, RegistryView::k64Bit, 1, FillRule::kSet},      {15, RegistryView::k32Bit, 1, FillRule::kSetIfEmpty},
      {16, RegistryView::k32Bit, 2, FillRule::kSet},      {16, RegistryView::k64Bit, 3, FillRule::kSet},
      {18, RegistryView::k32Bit, 6, FillRule::kSet},      {18, RegistryView::k64Bit, 7, FillRule::kSet},
      {19, RegistryView::k32Bit, 8, FillRule::kSet},      {19, RegistryView::k64Bit, 9, FillRule::kSet},
      {20, RegistryView::k32Bit, 10, FillRule::kSet},     {20, RegistryView::k64Bit, 11, FillRule::kSet},
      {13, RegistryView::k32Bit, -1, FillRule::kSet},     {21, RegistryView::k64Bit, -1, FillRule::kSet},
      {0, RegistryView::k32Bit, -1, FillRule::kSet},      {-16, RegistryView::k64Bit, -1, FillRule::kSet},
  };
  for (const Case& c : cases) {
    auto fill = LookupEdition(c.major, c.view);
    SCOPED_TRACE(c.major);
    if (c.edition < 0) {
      EXPECT_FALSE(fill.has_value());
      continue;
    }
    ASSERT_TRUE(fill.has_value());
    EXPECT_EQ(fill->edition, c.edition);
    EXPECT_EQ(fill->rule, c.rule);
    EXPECT_EQ(EditionCatalogue[fill->edition].majorVersion, c.major);
    // Only the 64-bit view from major 16 up expects a 64-bit-only entry, so the shared entries for
    // 14 and 15 never are.
    EXPECT_EQ(EditionCatalogue[fill->edition].win64Only, c.view == RegistryView::k64Bit && c.major >= 16);
  }
}
