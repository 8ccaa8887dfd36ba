// An attacker for tests: a file system that wraps another and, at a chosen
// call, runs a step first, the way an oplock lets another program act at the
// very moment the installer touches a file. It sees the folders held open too,
// so a step can strike between a check and the use that follows it.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/file_system.h"

// One call the code under test makes, with the full path it reaches: for a
// call relative to a held folder, that folder's path, a backslash and the name.
struct FileCall {
  enum Kind {
    kAttributes, kSetAttributes, kMakeFolder, kRemoveFolder, kRemoveFile, kCopy, kList, kCreate, kOpenForReading,
    kOpenFolderAt, kOpenSubfolder, kMakeSubfolder, kCreateNewFile, kOpenFile, kRemove, kHold,
  };
  Kind kind;
  Text path;  // without a trailing backslash
};

class AttackFiles : public FileSystem {
 public:
  using When = std::function<bool(const FileCall&)>;
  using Step = std::function<void()>;

  explicit AttackFiles(FileSystem& inner) : inner_(inner) {}

  // Runs step once, right before the first call that when accepts.
  void Before(When when, Step step) { attacks_.push_back({std::move(when), std::move(step), false}); }
  // Makes every call that when accepts fail, as Windows fails for a file in use.
  void Refuse(When when) { refusals_.push_back(std::move(when)); }
  // Whether every step has run.
  bool AllStruck() const;
  std::vector<FileCall> calls;

  uint32_t Attributes(const Text& path) override;
  bool SetAttributes(const Text& path, uint32_t attributes) override;
  bool MakeFolder(const Text& path, Text* systemMessage = nullptr) override;
  bool RemoveFolder(const Text& path) override;
  bool RemoveFile(const Text& path) override;
  bool Copy(const Text& from, const Text& to, bool failIfExists, Text* systemMessage = nullptr) override;
  std::vector<FolderEntry> List(const Text& folder) override;
  std::unique_ptr<WritableFile> Create(const Text& path, Text* systemMessage) override;
  std::unique_ptr<ReadableFile> OpenForReading(const Text& path, Text* systemMessage) override;
  std::unique_ptr<OpenFolder> OpenFolderAt(const Text& path, Text* systemMessage) override;
  std::unique_ptr<HeldEntry> Hold(const Text& path, bool forDeleting, Text* systemMessage) override;

  // Notes the call and runs the steps due; false when the call is refused.
  bool Observe(FileCall::Kind kind, const Text& path);

 private:
  struct Attack {
    When when;
    Step step;
    bool struck;
  };
  FileSystem& inner_;
  std::vector<Attack> attacks_;
  std::vector<When> refusals_;
};

// Calls that reach path (any kind), or that write at it.
AttackFiles::When Touching(Text path);
AttackFiles::When WritingAt(Text path);
AttackFiles::When Deleting(Text path);

// Steps, each done with the standard library as another program would.
// Puts a link to target where the folder at path was; the folder moves aside to path + ".moved".
void SwapFolderForLink(const Text& path, const Text& target);
// Puts other bytes where the file at path was (a new file, not written through).
void ReplaceFile(const Text& path, const std::string& bytes);
// Writes key=value into section of a profile file, as a program of the user edits the record.
void EditRecord(const Text& path, const Text& section, const Text& key, const Text& value);
