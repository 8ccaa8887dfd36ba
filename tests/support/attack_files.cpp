/*
 * Wraps another FileSystem so that every call is first passed to Observe. Observe records the call
 * with its full path, runs any pending step whose condition matches, and refuses the call if a
 * refusal condition matches. Folders opened through OpenFolderAt come back wrapped in
 * WatchedFolder, which reports calls relative to the folder under the folder's path joined by a
 * backslash. Touching, WritingAt and Deleting build the conditions. The step functions change real
 * files through the standard library without going through the wrapper.
 */
#include "tests/support/attack_files.h"

#include <filesystem>
#include <system_error>

#include "tests/support/machine.h"
#include "tests/support/test_files.h"

namespace fs = std::filesystem;

namespace {

// Strips trailing slashes and backslashes so that "C:\a\" and "C:\a" compare equal in conditions.
Text Bare(Text path) {
  while (!path.empty() && (path.back() == u'\\' || path.back() == u'/')) path.pop_back();
  return path;
}

// A held folder of the wrapped file system, watched like the paths are.
class WatchedFolder : public OpenFolder {
 public:
  WatchedFolder(AttackFiles& files, std::unique_ptr<OpenFolder> inner, Text path)
      : files_(files), inner_(std::move(inner)), path_(std::move(path)) {}

  std::vector<FolderEntry> List() override {
    // A refused listing returns an empty list, so it looks like an empty folder rather than a
    // failure.
    if (!files_.Observe(FileCall::kList, path_)) return {};
    return inner_->List();
  }
  std::unique_ptr<OpenFolder> OpenSubfolder(const Text& name, uint64_t id) override {
    if (!files_.Observe(FileCall::kOpenSubfolder, Child(name))) return nullptr;
    // Watch keeps nested folders observed, so a subfolder "b" of "C:\a" reports its calls as
    // "C:\a\b\name".
    return Watch(inner_->OpenSubfolder(name, id), name);
  }
  std::unique_ptr<OpenFolder> MakeSubfolder(const Text& name, FolderAccess access, Text* systemMessage) override {
    if (!Allowed(FileCall::kMakeSubfolder, name, systemMessage)) return nullptr;
    return Watch(inner_->MakeSubfolder(name, access, systemMessage), name);
  }
  std::unique_ptr<WritableFile> CreateNewFile(const Text& name, Text* systemMessage) override {
    if (!Allowed(FileCall::kCreateNewFile, name, systemMessage)) return nullptr;
    return inner_->CreateNewFile(name, systemMessage);
  }
  std::unique_ptr<ReadableFile> OpenFile(const Text& name, Text* systemMessage) override {
    if (!Allowed(FileCall::kOpenFile, name, systemMessage)) return nullptr;
    return inner_->OpenFile(name, systemMessage);
  }
  bool Remove(const Text& name) override {
    // Because of the short-circuit, a refused removal never reaches the inner folder and returns
    // false.
    return files_.Observe(FileCall::kRemove, Child(name)) && inner_->Remove(name);
  }

 private:
  Text Child(const Text& name) const { return path_ + u"\\" + name; }
  // On refusal this writes the sharing-violation text through systemMessage, so callers must pass
  // a valid pointer.
  bool Allowed(FileCall::Kind kind, const Text& name, Text* systemMessage) {
    if (files_.Observe(kind, Child(name))) return true;
    *systemMessage = u"The process cannot access the file because it is being used by another process.";
    return false;
  }
  std::unique_ptr<OpenFolder> Watch(std::unique_ptr<OpenFolder> folder, const Text& name) {
    if (!folder) return nullptr;
    return std::make_unique<WatchedFolder>(files_, std::move(folder), Child(name));
  }

  // files_ is a reference, so the AttackFiles must outlive every folder it hands out.
  AttackFiles& files_;
  std::unique_ptr<OpenFolder> inner_;
  Text path_;
};

}  // namespace

// The call is recorded before any step runs, so calls also lists calls that end up refused. Steps
// run in the order Before added them, and a single call can both trigger a step and be refused.
bool AttackFiles::Observe(FileCall::Kind kind, const Text& path) {
  FileCall call{kind, Bare(path)};
  calls.push_back(call);
  for (Attack& attack : attacks_) {
    // struck is set before step runs, so a step that itself makes calls through this object cannot
    // trigger itself again.
    if (!attack.struck && attack.when(call)) {
      attack.struck = true;
      attack.step();
    }
  }
  for (const When& refused : refusals_) {
    if (refused(call)) return false;
  }
  return true;
}

bool AttackFiles::AllStruck() const {
  for (const Attack& attack : attacks_) {
    if (!attack.struck) return false;
  }
  return true;
}

uint32_t AttackFiles::Attributes(const Text& path) {
  // A refused query returns kInvalidAttributes without reaching the inner file system.
  return Observe(FileCall::kAttributes, path) ? inner_.Attributes(path) : kInvalidAttributes;
}
bool AttackFiles::SetAttributes(const Text& path, uint32_t attributes) {
  return Observe(FileCall::kSetAttributes, path) && inner_.SetAttributes(path, attributes);
}
bool AttackFiles::MakeFolder(const Text& path, Text* systemMessage) {
  return Observe(FileCall::kMakeFolder, path) && inner_.MakeFolder(path, systemMessage);
}
bool AttackFiles::RemoveFolder(const Text& path) {
  return Observe(FileCall::kRemoveFolder, path) && inner_.RemoveFolder(path);
}
bool AttackFiles::RemoveFile(const Text& path) { return Observe(FileCall::kRemoveFile, path) && inner_.RemoveFile(path); }
bool AttackFiles::Copy(const Text& from, const Text& to, bool failIfExists, Text* systemMessage) {
  // Only the destination is observed, so a condition on the source path never matches a copy.
  return Observe(FileCall::kCopy, to) && inner_.Copy(from, to, failIfExists, systemMessage);
}
std::vector<FolderEntry> AttackFiles::List(const Text& folder) {
  if (!Observe(FileCall::kList, folder)) return {};
  return inner_.List(folder);
}
std::unique_ptr<WritableFile> AttackFiles::Create(const Text& path, Text* systemMessage) {
  if (!Observe(FileCall::kCreate, path)) {
    *systemMessage = u"The process cannot access the file because it is being used by another process.";
    return nullptr;
  }
  return inner_.Create(path, systemMessage);
}
std::unique_ptr<ReadableFile> AttackFiles::OpenForReading(const Text& path, Text* systemMessage) {
  if (!Observe(FileCall::kOpenForReading, path)) {
    *systemMessage = u"The process cannot access the file because it is being used by another process.";
    return nullptr;
  }
  return inner_.OpenForReading(path, systemMessage);
}
std::unique_ptr<OpenFolder> AttackFiles::OpenFolderAt(const Text& path, Text* systemMessage) {
  if (!Observe(FileCall::kOpenFolderAt, path)) {
    *systemMessage = u"Access is denied.";
    return nullptr;
  }
  std::unique_ptr<OpenFolder> folder = inner_.OpenFolderAt(path, systemMessage);
  if (!folder) return nullptr;
  // The folder is wrapped under the bare path, so calls relative to it are recorded as full paths.
  return std::make_unique<WatchedFolder>(*this, std::move(folder), Bare(path));
}

std::unique_ptr<HeldEntry> AttackFiles::Hold(const Text& path, bool forDeleting, Text* systemMessage) {
  if (!Observe(FileCall::kHold, path)) {
    *systemMessage = u"The process cannot access the file because it is being used by another process.";
    return nullptr;
  }
  return inner_.Hold(path, forDeleting, systemMessage);
}

AttackFiles::When Touching(Text path) {
  // The path is stripped once, when the condition is built. The comparison is exact, so paths that
  // differ in letter case or in "/" versus "\" do not match.
  return [path = Bare(std::move(path))](const FileCall& call) { return call.path == path; };
}

AttackFiles::When WritingAt(Text path) {
  return [path = Bare(std::move(path))](const FileCall& call) {
    // kCopy counts as writing because Observe records a copy under its destination.
    return call.path == path && (call.kind == FileCall::kCreate || call.kind == FileCall::kCreateNewFile ||
                                 call.kind == FileCall::kCopy || call.kind == FileCall::kMakeFolder ||
                                 call.kind == FileCall::kMakeSubfolder);
  };
}

AttackFiles::When Deleting(Text path) {
  return [path = Bare(std::move(path))](const FileCall& call) {
    return call.path == path && (call.kind == FileCall::kRemove || call.kind == FileCall::kRemoveFile ||
                                 call.kind == FileCall::kRemoveFolder);
  };
}

// Both error codes are ignored: if the rename fails, the link is still attempted.
void SwapFolderForLink(const Text& path, const Text& target) {
  const fs::path folder = FsPath(Bare(path));
  fs::path aside = folder;
  aside += ".moved";
  std::error_code error;
  fs::rename(folder, aside, error);
  fs::create_directory_symlink(FsPath(Bare(target)), folder, error);
}

void ReplaceFile(const Text& path, const std::string& bytes) {
  std::error_code error;
  // Removing the file first gives a new file entry, so an earlier hard link or open handle still
  // sees the old bytes.
  fs::remove(FsPath(path), error);
  WriteTestFile(path, bytes);
}

void EditRecord(const Text& path, const Text& section, const Text& key, const Text& value) {
  // Uses the machine's profile functions in code page 936, the same page TestPlatform uses.
  MachineProfiles(936).WriteString(section.c_str(), key.c_str(), value.c_str(), path.c_str());
}
