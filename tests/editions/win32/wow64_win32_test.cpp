// kernel32's WOW64 functions as this process sees them: a 64-bit one natively,
// a 32-bit one as a WOW64 process on 64-bit Windows.
#include <gtest/gtest.h>

#include "editions/host_detection.h"
#include "platform/win32/wow64_win32.h"

TEST(Win32Wow64, AnswersOnA64BitWindows) {
  Win32Wow64 wow64;
  EXPECT_EQ(wow64.ProcessIs64Bit(), sizeof(void*) == 8);
  // A native 64-bit process is not under WOW64; a 32-bit one on 64-bit Windows is.
  EXPECT_EQ(wow64.IsWow64Process(), std::optional<bool>(sizeof(void*) == 4));
  EXPECT_EQ(wow64.NativeProcessorArchitecture(), std::optional<uint16_t>(kProcessorArchitectureAmd64));
  EXPECT_TRUE(IsWin64(wow64));
}

TEST(Win32Wow64, RedirectionSwitchesAreFoundAndPaired) {
  Win32Wow64 wow64;
  { const FsRedirectionOff off(wow64); }
  void* saved = nullptr;
  EXPECT_TRUE(wow64.DisableFsRedirection(&saved));
  EXPECT_TRUE(wow64.RevertFsRedirection(saved));
}
