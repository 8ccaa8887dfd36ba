/*
 * Checks how an escaped error reaches the user. ErrorBoxText finishes the message with a full
 * stop, and ApplicationTitle derives the box title from the executable's path. LowerCase lowers
 * European capitals. RunGuarded catches an error raised in its callback and shows it in an error
 * box, and later calls still run.
 */
#include "app/error_box.h"

#include <gtest/gtest.h>

#include "platform/error.h"
#include "platform/text_case.h"
#include "tests/fakes/fake_installer_view.h"

namespace {

// The full stop is added only when the last character's code is above '.'. Examples are ':' at
// 0x3A, '2' at 0x32 and CJK. '!' 0x21, ')' 0x29, space 0x20, '-' 0x2D and '.' itself are not above
// it, and empty text stays empty.
TEST(ErrorBoxText, AddsAFullStopOnlyAfterACharacterAboveIt) {
  const struct {
    const char16_t* message;
    const char16_t* shown;
  } cases[] = {
      {u"Duplicates not allowed", u"Duplicates not allowed."},
      {u"'' is not a valid integer value", u"'' is not a valid integer value."},
      {u"Unable to write to C:\\x\\Pelmo.ini", u"Unable to write to C:\\x\\Pelmo.ini."},
      {u"Version 2", u"Version 2."},
      {u"Reason:", u"Reason:."},
      {u"无法写入", u"无法写入."},
      {u"Done.", u"Done."},
      {u"Stop!", u"Stop!"},
      {u"(see above)", u"(see above)"},
      {u"Trailing space ", u"Trailing space "},
      {u"Ends in a hyphen-", u"Ends in a hyphen-"},
      {u"", u""},
  };
  for (const auto& c : cases) EXPECT_EQ(ErrorBoxText(c.message), c.shown) << ToUtf8(c.message);
}

// The title is the file name after the last backslash or drive colon, cut at its first dot, with
// its first character kept and the rest lowered. A folder's dot is ignored, and a name starting
// with a dot gives an empty title.
TEST(ApplicationTitle, FileNameUpToItsFirstDotWithTheRestLowerCased) {
  const struct {
    const char16_t* exePath;
    const char16_t* title;
  } cases[] = {
      {u"C:\\Users\\me\\Downloads\\KavroSetup.exe", u"Kavrosetup"},
      {u"C:\\Tools\\KAVRO.SETUP.V1.exe", u"Kavro"},
      {u"kavroSetup.exe", u"kavrosetup"},
      {u"D:KavroSetup.EXE", u"Kavrosetup"},
      {u"C:\\a.b\\NoExtension", u"Noextension"},
      {u"C:\\x\\ÀÉÎÕÜ.exe", u"Àéîõü"},
      {u"C:\\x\\ΣΟΦΙΑ.exe", u"Σοφια"},
      {u"C:\\x\\УСТАНОВКА.exe", u"Установка"},
      {u"C:\\x\\安装Kavro.exe", u"安装kavro"},
      {u"C:\\x\\.hidden", u""},
  };
  for (const auto& c : cases) EXPECT_EQ(ApplicationTitle(c.exePath), c.title) << ToUtf8(c.exePath);
}

TEST(LowerCase, FollowsTheWindowsTableForEuropeanScripts) {
  // The symbols just outside A to Z stay unchanged.
  EXPECT_EQ(LowerCase(u"ABCXYZ@[`{"), u"abcxyz@[`{");
  // The multiplication sign and sharp s have no capital pairing here and stay.
  EXPECT_EQ(LowerCase(u"ÀÖ×ØÞß"), u"àö×øþß");
  EXPECT_EQ(LowerCase(u"ĀĮŸŽ"), u"āįÿž");
  EXPECT_EQ(LowerCase(u"ΆΈΌΏΑΩΪ"), u"άέόώαωϊ");
  EXPECT_EQ(LowerCase(u"ЁЏАЯѢӀӁ"), u"ёџаяѣӏӂ");
  // CJK and fullwidth digits are untouched.
  EXPECT_EQ(LowerCase(u"中文１２"), u"中文１２");
}

TEST(RunGuarded, ShowsAnEscapingErrorTitledByTheExecutableAndGoesOn) {
  FakeInstallerView view;
  bool after = false;
  RunGuarded(view, u"C:\\Setup\\KavroSetup.exe", [] { Raise(u"Invalid characters in file name"); });
  // This second call shows the first call's error did not stop later work.
  RunGuarded(view, u"C:\\Setup\\KavroSetup.exe", [&] { after = true; });
  EXPECT_TRUE(after);
  ASSERT_EQ(view.errorBoxes.size(), 1u);
  EXPECT_EQ(view.errorBoxes[0].text, u"Invalid characters in file name.");
  EXPECT_EQ(view.errorBoxes[0].title, u"Kavrosetup");
}

}  // namespace
