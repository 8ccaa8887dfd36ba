// A platform for tests of the startup sequence and the actions: the machine's
// own files and profile functions, everything else a fake.
#pragma once

#include "platform/platform.h"
#include "tests/fakes/fake_folders.h"
#include "tests/fakes/fake_processes.h"
#include "tests/fakes/fake_registry.h"
#include "tests/fakes/fake_resources.h"
#include "tests/fakes/fake_wow64.h"

struct TestPlatform {
  // Temporary folder root + "Temp\", application data root + "AppData".
  explicit TestPlatform(const Text& root);

  FakeRegistry registry;
  FakeWow64 wow64;
  FileSystem& files;
  FakeFolders folders;
  FakeResources resources;
  // Packages are written by vendors on Chinese Windows, where the ANSI code page is 936.
  ProfileApi& profiles;
  FakeProcesses processes;
  Platform platform;
};
