// kernel32's WOW64 functions as a 64-bit process sees them.
#include <gtest/gtest.h>

#include "editions/host_detection.h"
#include "platform/win32/wow64_win32.h"

TEST(Win32Wow64, AnswersOfA64BitProcess) {
  Win32Wow64 wow64;
  EXPECT_TRUE(wow64.ProcessIs64Bit());
  EXPECT_EQ(wow64.IsWow64Process(), std::optional<bool>(false));
  EXPECT_EQ(wow64.NativeProcessorArchitecture(), std::optional<uint16_t>(kProcessorArchitectureAmd64));
  EXPECT_TRUE(IsWin64(wow64));
}

TEST(Win32Wow64, RedirectionSwitchesAreFoundAndPaired) {
  Win32Wow64 wow64;
  EXPECT_TRUE(DisableFsRedirection(wow64));
  EXPECT_TRUE(RevertFsRedirection(wow64));
  void* saved = nullptr;
  EXPECT_TRUE(wow64.DisableFsRedirection(&saved));
  EXPECT_TRUE(wow64.RevertFsRedirection(saved));
}
