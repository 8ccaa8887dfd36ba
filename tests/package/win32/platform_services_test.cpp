// What only the Win32 services do: the descriptor of a folder for the
// elevated installer alone, and the resources of the running program.
#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include <gtest/gtest.h>

#include "platform/win32/open_folder_win32.h"
#include "platform/win32/resources_win32.h"
#include "platform/win32/scoped_handle.h"
#include "platform/win32/wide.h"
#include "tests/package/elevated_only.h"
#include "tests/package/package_fixture.h"

namespace {

// Owner Administrators, a protected list, and entries for Administrators and
// SYSTEM (all access) and OWNER RIGHTS (no right to change the list) only.
void ExpectElevatedOnly(PSECURITY_DESCRIPTOR descriptor) {
  PSID owner = nullptr;
  BOOL defaulted = FALSE;
  ASSERT_TRUE(GetSecurityDescriptorOwner(descriptor, &owner, &defaulted));
  EXPECT_TRUE(owner && IsWellKnownSid(owner, WinBuiltinAdministratorsSid));
  SECURITY_DESCRIPTOR_CONTROL control = 0;
  DWORD revision = 0;
  ASSERT_TRUE(GetSecurityDescriptorControl(descriptor, &control, &revision));
  EXPECT_TRUE(control & SE_DACL_PROTECTED) << "the temporary folder's entries must not be inherited";
  BOOL present = FALSE;
  PACL dacl = nullptr;
  ASSERT_TRUE(GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted));
  ASSERT_TRUE(present && dacl);
  bool administrators = false, system = false, ownerRights = false;
  for (DWORD index = 0; index < dacl->AceCount; ++index) {
    ACCESS_ALLOWED_ACE* ace = nullptr;
    ASSERT_TRUE(GetAce(dacl, index, reinterpret_cast<void**>(&ace)));
    ASSERT_EQ(ace->Header.AceType, ACCESS_ALLOWED_ACE_TYPE);
    PSID sid = &ace->SidStart;
    if (IsWellKnownSid(sid, WinBuiltinAdministratorsSid)) {
      administrators = (ace->Mask & FILE_ALL_ACCESS) == FILE_ALL_ACCESS;
    } else if (IsWellKnownSid(sid, WinLocalSystemSid)) {
      system = (ace->Mask & FILE_ALL_ACCESS) == FILE_ALL_ACCESS;
    } else if (IsWellKnownSid(sid, WinCreatorOwnerRightsSid)) {
      ownerRights = !(ace->Mask & (WRITE_DAC | WRITE_OWNER));
    } else {
      ADD_FAILURE() << "an entry for someone else";
    }
  }
  EXPECT_TRUE(administrators && system && ownerRights);
}

bool RunsUnderWine() { return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr; }

}  // namespace

// Windows: the descriptor the folder is made with, and the folder's own.
void ExpectElevatedOnlyFolder(const Text& path) {
  {
    SCOPED_TRACE("the descriptor the folder is made with");
    PSECURITY_DESCRIPTOR given = nullptr;
    ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(kElevatedOnlyFolderSddl, SDDL_REVISION_1, &given,
                                                                     nullptr));
    const ScopedLocalMemory owned(given);
    ExpectElevatedOnly(given);
  }
  // Wine keeps no descriptor given at creation: it shows one made from the
  // folder's Unix mode instead, so the folder itself is read back on Windows only.
  if (RunsUnderWine()) GTEST_SKIP() << "Wine keeps no security descriptors of folders";
  PSECURITY_DESCRIPTOR stored = nullptr;
  ASSERT_EQ(GetNamedSecurityInfoW(Wide(path), SE_FILE_OBJECT,
                                  OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, nullptr, nullptr, nullptr,
                                  nullptr, &stored),
            static_cast<DWORD>(ERROR_SUCCESS));
  const ScopedLocalMemory owned(stored);
  SCOPED_TRACE("the folder read back");
  ExpectElevatedOnly(stored);
}

namespace {

TEST(Resources, NamesMatchWithoutRegardToCase) {
  std::span<const uint8_t> data;
  // The test program carries "INSTALL" as the installer does.
  Win32Resources resources;
  ASSERT_TRUE(resources.Rcdata(u"install", &data));
  EXPECT_EQ(std::string(data.begin(), data.end()), "kavro test payload");
  EXPECT_FALSE(resources.Rcdata(u"installer", &data));
}

}  // namespace
