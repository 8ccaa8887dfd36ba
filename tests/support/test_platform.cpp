/*
 * Builds a Platform from the machine's files and its code page 936 profile functions plus fakes,
 * with the fake folders placed under root.
 */
#include "tests/support/test_platform.h"

#include "tests/support/machine.h"

TestPlatform::TestPlatform(const Text& root)
    : files(MachineFiles()),
      profiles(MachineProfiles(936)),
      platform{registry, wow64, files, folders, resources, profiles, processes} {
  folders.temp = root + u"Temp\\";
  folders.appData = root + u"AppData";
}
