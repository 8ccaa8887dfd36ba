// A platform for tests of the startup sequence and the actions: the machine's
// own files and profile functions, everything else held in memory.
#pragma once

#include <map>
#include <memory>
#include <span>
#include <vector>

#include "platform/platform.h"
#include "tests/support/fake_processes.h"

// One registry view is enough: the tests put their hosts where the walk looks.
class FakeRegistry : public Registry {
 public:
  // A subkey of SOFTWARE\Corel\CorelDRAW in the view, with a "ConfigDir" text.
  void AddHost(uint32_t view, const Text& subkey, const Text& configDir);

  bool OpenKey(const Text& path, uint32_t access, RegKey* key) override;
  bool QueryInfoKey(RegKey key, uint32_t* subkeys, uint32_t* maxSubkeyLength) override;
  bool EnumKey(RegKey key, uint32_t index, uint32_t bufferChars, Text* name) override;
  bool QueryValue(RegKey key, const Text& name, uint32_t* type, std::vector<uint8_t>* data,
                  uint32_t* size) override;
  void CloseKey(RegKey) override {}

  std::vector<Text> log;  // every path opened, "64:" or "32:" in front

 private:
  struct Host {
    Text subkey;
    Text configDir;
  };
  std::map<uint32_t, std::vector<Host>> hosts_;
  std::vector<std::pair<uint32_t, Text>> open_;  // by key - 1: view and path
};

class FakeWow64 : public Wow64 {
 public:
  // A 32-bit process on 64-bit Windows by default.
  bool windows64 = true;
  bool ProcessIs64Bit() override { return false; }
  std::optional<bool> IsWow64Process() override { return windows64; }
  std::optional<uint16_t> NativeProcessorArchitecture() override {
    return windows64 ? kProcessorArchitectureAmd64 : kProcessorArchitectureIntel;
  }
  bool DisableFsRedirection(void**) override { return true; }
  bool RevertFsRedirection(void*) override { return true; }
};

class FakeFolders : public Folders {
 public:
  Text temp;     // ends with a backslash
  Text appData;  // without one
  Text TempPath() override { return temp; }
  Text LongPathName(const Text& path) override { return path; }
  bool SpecialFolderPath(int, Text* path) override {
    *path = appData;
    return true;
  }
};

class FakeResources : public Resources {
 public:
  std::map<Text, std::vector<uint8_t>> rcdata;  // names in capitals
  bool Rcdata(const Text& name, std::span<const uint8_t>* data) override;
};

struct TestPlatform {
  // Temporary folder root + "Temp\", application data root + "AppData".
  explicit TestPlatform(const Text& root);
  ~TestPlatform();

  FakeRegistry registry;
  FakeWow64 wow64;
  std::unique_ptr<FileSystem> files;
  FakeFolders folders;
  FakeResources resources;
  std::unique_ptr<ProfileApi> profiles;
  FakeProcesses processes;
  Platform platform;
};
