/*
 * Checks three text helpers through tables of inputs and expected results, printing each failing
 * input as UTF-8. HasParentPart finds a climbing part anywhere in a path. IsInsideFolder and
 * IsSameFolder compare folders with case folded and either slash as separator. EscapeControls
 * turns control characters into visible hex.
 */
#include "platform/path_rules.h"

#include <gtest/gtest.h>

#include "platform/escape_controls.h"

namespace {

TEST(PathRules, PartsThatClimbAreFoundWhereverTheyStand) {
  // A part climbs when it is two dots followed only by more dots or spaces, with either slash
  // around it. One dot, dots joined to a letter, or a space between the dots do not climb, and an
  // empty path has no parts.
  const std::pair<Text, bool> cases[] = {
      {u"..", true},
      {u"..\\x", true},
      {u"a\\..\\x", true},
      {u"a/../x", true},
      {u"a\\..", true},
      {u"a\\.. \\x", true},
      {u"a\\...\\x", true},
      {u"a\\.\\x", false},
      {u"a\\..b\\x", false},
      {u"a\\b..\\x", false},
      {u"a\\. .\\x", false},
      {u"", false},
  };
  for (const auto& [path, expected] : cases) EXPECT_EQ(HasParentPart(path), expected) << ToUtf8(path);
}

// The folder's trailing separator is optional. A path is inside only when a separator follows the
// folder name and more text follows that separator.
TEST(PathRules, InsideAFolderMeansBelowIt) {
  const struct {
    Text folder;
    Text path;
    bool inside;
  } cases[] = {
      {u"C:\\Host\\", u"C:\\Host\\Draw\\Pelmo.cpg", true},
      {u"C:\\Host", u"C:\\Host\\Draw\\Pelmo.cpg", true},
      {u"C:\\Host\\", u"c:\\HOST\\draw\\pelmo.cpg", true},  // Windows names ignore case
      {u"C:\\Host\\", u"C:\\Host/Draw/Pelmo.cpg", true},
      {u"D:\\设计\\", u"D:\\设计\\Draw\\x", true},
      {u"C:\\Host\\", u"C:\\Host\\", false},                // the folder itself
      {u"C:\\Host\\", u"C:\\Host", false},
      {u"C:\\Host\\", u"C:\\Hostile\\x", false},            // a sibling sharing the prefix
      {u"C:\\Host", u"C:\\Hostile\\x", false},
      {u"C:\\Host\\", u"C:\\Windows\\x", false},
      {u"", u"C:\\x", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsInsideFolder(c.folder, c.path), c.inside) << ToUtf8(c.folder + u" " + c.path);
  // Same-folder ignores case and a trailing separator, but a shorter name such as Hos is another
  // folder.
  EXPECT_TRUE(IsSameFolder(u"C:\\Host\\", u"c:\\host"));
  EXPECT_FALSE(IsSameFolder(u"C:\\Host\\", u"C:\\Hos"));
}

TEST(EscapeControls, ControlCharactersShowAsHexAndTheRestAsItStands) {
  // 0x0D, 0x0A, 0x1B, 0x7F and 0x85 become \xHH in upper-case hex. The backslash, printable ASCII
  // and CJK text are left as they stand.
  EXPECT_EQ(EscapeControls(u"C:\\a\r\nb\x1b[0m\x7f\x85设计"), u"C:\\a\\x0D\\x0Ab\\x1B[0m\\x7F\\x85设计");
  // The length is passed explicitly so the embedded NUL stays in the text and is escaped rather
  // than ending it.
  EXPECT_EQ(EscapeControls(Text(u"a\0b", 3)), u"a\\x00b");
}

}  // namespace
