// The shipped package configuration's shape: code page 936 without a byte-order
// mark, CR LF, "#" lines inside the section "支持", no line end after the last line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/profile_file.h"
#include "tests/support/machine.h"
#include "tests/support/test_files.h"
#include "tests/support/temp_folder.h"

namespace {

// These are twelve edition keys; the ones ending in "_64" get the 64-bit paths.
const char* const kEditions[] = {"X4",    "X5",    "X6_32",   "X6_64",   "X7_32",   "X7_64",
                                 "X8_32", "X8_64", "2017_32", "2017_64", "2018_32", "2018_64"};

bool Is64(const std::string& edition) { return edition.ends_with("_64"); }

// Builds the raw file bytes. The names and the comment lines are code page 936 text. The twelve
// "=1" lines are followed by a blank line and "#" lines, then one section per edition.
std::string ShippedInstallIni() {
  const std::string support = "\xd6\xa7\xb3\xd6";     // 支持
  const std::string file1 = "\xce\xc4\xbc\xfe" "1";   // 文件1
  std::string ini = "[\xc5\xe4\xd6\xc3]\r\n"          // [配置]
                    "\xb1\xea\xcc\xe2=Kavro\xb2\xe5\xbc\xfe\xb0\xb2\xd7\xb0\r\n"  // 标题=Kavro插件安装
                    "[" + support + "]\r\n"
                    "#\xc5\xe4\xd6\xc3\xb2\xe5\xbc\xfe\xd6\xa7\xb3\xd6\xb0\xe6\xb1\xbe,1\xce\xaa\xd6\xa7\xb3\xd6,0\xce\xaa"
                    "\xb2\xbb\xd6\xa7\xb3\xd6\r\n";
  for (const char* edition : kEditions) ini += std::string(edition) + "=1\r\n";
  ini += "\r\n"
         "#\xb2\xe5\xbc\xfe\xd6\xd0\xb5\xc4\xce\xc4\xbc\xfe\xd2\xaa\xb8\xb4\xd6\xc6\xb5\xbd" "CDR\xb0\xb2\xd7\xb0\xb8"
         "\xf9\xc4\xbf\xc2\xbc\xb5\xc4\xcf\xe0\xb6\xd4\xce\xbb\xd6\xc3\r\n"
         "#\xca\xb9\xd3\xc3\xcf\xe0\xb6\xd4\xc2\xb7\xbe\xb6\r\n"
         "#\xb7\xd6\xba\xc5\xc7\xb0\xca\xc7\xb5\xb1\xc7\xb0\xc4\xbf\xc2\xbc\xb5\xc4\xcf\xe0\xb6\xd4\xc2\xb7\xbe\xb6"
         "\xa3\xac\xb7\xd6\xba\xc5\xba\xf3\xca\xc7" "CDR\xb8\xf9\xc4\xbf\xc2\xbc\xb5\xc4\xcf\xe0\xb6\xd4\xce\xbb\xd6\xc3\r\n";
  for (const char* edition : kEditions) {
    // A blank line separates the edition sections but does not come before the first. No CR LF
    // follows the last value, so the file ends without a line end.
    if (edition != kEditions[0]) ini += "\r\n";
    ini += "[" + std::string(edition) + "]\r\n" + file1 + "=" +
           (Is64(edition) ? "64\\1.cpg;Draw\\Plugins64\\Pelmo.cpg" : "32\\1.cpg;Draw\\Plugins\\Pelmo.cpg");
  }
  return ini;
}

class ShippedConfig : public ::testing::Test {
 protected:
  // Each test gets a fresh copy of the file in its own temporary folder.
  void SetUp() override { WriteTestFile(path_, ShippedInstallIni()); }
  TempFolder temp_;
  const Text path_ = temp_.path() + u"install.ini";
};

// Wine runs with code page 1252; the engine reads the file as a Chinese Windows does.
TEST_F(ShippedConfig, ReadsCompletelyInCodePage936) {
  // Only the engine can read in 936; Windows' functions under Wine use 1252.
  if (!MachineProfilesAreTheEngine()) GTEST_SKIP() << "Windows' profile functions read in the system's code page";
  ProfileFile config(MachineProfiles(936), path_);
  std::vector<Text> keys;
  for (const char* edition : kEditions) {
    const Text key = FromUtf8(edition);
    keys.push_back(key);
    EXPECT_TRUE(config.ReadBool(u"支持", key, false)) << edition;
    // Each edition section holds exactly one key.
    EXPECT_EQ(config.ReadSection(key), std::vector<Text>{u"文件1"}) << edition;
    EXPECT_EQ(config.ReadString(key, u"文件1", u""), Is64(edition) ? u"64\\1.cpg;Draw\\Plugins64\\Pelmo.cpg"
                                                                   : u"32\\1.cpg;Draw\\Plugins\\Pelmo.cpg")
        << edition;
  }
  // The "#" lines hold no "=", so they are no keys.
  EXPECT_EQ(config.ReadSection(u"支持"), keys);
  EXPECT_EQ(config.ReadString(u"配置", u"标题", u""), u"Kavro插件安装");
}

TEST_F(ShippedConfig, FindsNoSupportSectionInCodePage1252) {
  // Read in 1252, the 936 bytes become other characters, so "支持" matches no section and ReadBool
  // falls back to false. The ASCII edition sections are still found, each with its one key.
  ProfileFile config(MachineProfiles(1252), path_);
  EXPECT_FALSE(config.SectionExists(u"支持"));
  for (const char* edition : kEditions) {
    EXPECT_FALSE(config.ReadBool(u"支持", FromUtf8(edition), false)) << edition;
    EXPECT_EQ(config.ReadSection(FromUtf8(edition)).size(), 1u) << edition;
  }
}

}  // namespace
