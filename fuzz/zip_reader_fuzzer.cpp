// The payload archive is the one input that decides where the elevated
// installer writes. Whatever its bytes: the reader answers or raises an
// Error; an accepted name stays under the package folder; no entry delivers
// more than its declared size, and one that extracts whole matches its CRC-32;
// and unpacking writes nothing outside the package folder, nothing at all
// when a name is refused.
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>

#include "fuzz/check.h"
#include "package/entry_name.h"
#include "package/memory_file.h"
#include "package/work_area.h"
#include "package/zip_reader.h"
#include "platform/error.h"

namespace {

// Counts and checksums what an entry delivers; refuses a byte past its declared size.
class CheckingSink : public EntrySink {
 public:
  explicit CheckingSink(uint64_t declared) : declared_(declared) {}
  bool Write(const void* data, size_t size) override {
    Check(size <= declared_ - written_);
    crc_ = crc32_z(crc_, static_cast<const Bytef*>(data), size);
    written_ += size;
    return true;
  }
  uint64_t written() const { return written_; }
  uint32_t crc() const { return static_cast<uint32_t>(crc_); }

 private:
  uint64_t declared_;
  uint64_t written_ = 0;
  uLong crc_ = crc32(0, nullptr, 0);
};

bool IsSeparator(char16_t c) { return c == u'/' || c == u'\\'; }

// A name that lands under the package folder: relative, no drive, no part
// that Windows would read as a parent or as something else than it says.
void CheckStaysInside(const Text& name) {
  Check(!name.empty() && !IsSeparator(name[0]));
  Check(name.find(u':') == Text::npos);
  for (char16_t c : name) Check(c >= 32 && Text(u"<>\"|?*").find(c) == Text::npos);
  size_t end = IsSeparator(name.back()) ? name.size() - 1 : name.size();
  for (size_t begin = 0; begin <= end;) {
    size_t stop = begin;
    while (stop < end && !IsSeparator(name[stop])) ++stop;
    TextView part = TextView(name).substr(begin, stop - begin);
    // Windows drops trailing dots and spaces, so "..." or ".. " could climb too.
    Check(!part.empty() && part.back() != u'.' && part.back() != u' ');
    begin = stop + 1;
  }
}

const Text kWorkDir = u"W:\\cpginstall\\";
const Text kPackageDir = kWorkDir + u"install\\";
const Text kArchivePath = kWorkDir + u"install.zip";

// A file system in memory holding the archive copy: it notes every folder
// made and every file created, and how many bytes each received.
class MemoryFiles : public FileSystem {
 public:
  MemoryFiles(const uint8_t* data, size_t size) : data_(data), size_(size) {
    folders_.insert(u"W:");
    folders_.insert(u"W:\\cpginstall");
  }
  uint32_t Attributes(const Text& path) override {
    if (folders_.count(path)) return kAttributeDirectory;
    if (files_.count(path) || path == kArchivePath) return kAttributeNormal;
    return kInvalidAttributes;
  }
  bool SetAttributes(const Text&, uint32_t) override { return true; }
  bool MakeFolder(const Text&, Text*) override { FailCheck(__FILE__, __LINE__, "unpacking made a folder by path"); }
  bool RemoveFolder(const Text&) override { FailCheck(__FILE__, __LINE__, "unpacking removed a folder"); }
  bool RemoveFile(const Text&) override { FailCheck(__FILE__, __LINE__, "unpacking removed a file"); }
  bool Copy(const Text&, const Text&, bool, Text*) override { FailCheck(__FILE__, __LINE__, "unpacking copied a file"); }
  std::vector<FolderEntry> List(const Text&) override { return {}; }
  std::unique_ptr<WritableFile> Create(const Text&, Text*) override {
    FailCheck(__FILE__, __LINE__, "unpacking created a file by path");
  }
  std::unique_ptr<ReadableFile> OpenForReading(const Text& path, Text*) override {
    Check(path == kArchivePath);
    return std::make_unique<MemoryFile>(std::span(data_, size_));
  }
  std::unique_ptr<OpenFolder> OpenFolderAt(const Text& path, Text* systemMessage) override {
    Text folder = path;
    if (!folder.empty() && folder.back() == u'\\') folder.pop_back();
    if (!folders_.count(folder)) {
      *systemMessage = u"The system cannot find the path specified.";
      return nullptr;
    }
    return std::make_unique<Folder>(*this, folder);
  }

  bool WroteAny() const { return !files_.empty() || folders_.size() > 2; }

 private:
  class Counter : public WritableFile {
   public:
    explicit Counter(uint64_t& count) : count_(count) {}
    bool Write(const void*, size_t size) override {
      count_ += size;
      return true;
    }

   private:
    uint64_t& count_;
  };

  // A folder of this file system held open: names inside it are single parts.
  class Folder : public OpenFolder {
   public:
    Folder(MemoryFiles& files, Text path) : files_(files), path_(std::move(path)) {}
    std::vector<FolderEntry> List() override { return {}; }
    std::unique_ptr<OpenFolder> OpenSubfolder(const Text& name, uint64_t) override {
      const Text path = Child(name);
      if (!files_.folders_.count(path)) return nullptr;
      return std::make_unique<Folder>(files_, path);
    }
    std::unique_ptr<OpenFolder> MakeSubfolder(const Text& name, FolderAccess, Text* systemMessage) override {
      const Text path = Child(name);
      // Only the package folder and the folders inside it are made.
      Check((path + u"\\").starts_with(kPackageDir));
      if (files_.files_.count(path) || !files_.folders_.insert(path).second) {
        *systemMessage = u"Cannot create a file when that file already exists.";
        return nullptr;
      }
      return std::make_unique<Folder>(files_, path);
    }
    std::unique_ptr<WritableFile> CreateNewFile(const Text& name, Text* systemMessage) override {
      const Text path = Child(name);
      Check(path.starts_with(kPackageDir) && path.size() > kPackageDir.size());
      if (files_.folders_.count(path) || files_.files_.count(path)) {
        *systemMessage = u"Cannot create a file when that file already exists.";
        return nullptr;
      }
      files_.files_[path] = 0;
      return std::make_unique<Counter>(files_.files_[path]);
    }
    std::unique_ptr<ReadableFile> OpenFile(const Text&, Text*) override {
      FailCheck(__FILE__, __LINE__, "unpacking opened a file inside the work folder");
    }
    bool Remove(const Text& name) override { return files_.files_.erase(Child(name)) > 0; }

   private:
    Text Child(const Text& name) const {
      // Single parts only: a separator would let a name reach past its folder.
      Check(!name.empty() && name.find(u'\\') == Text::npos && name.find(u'/') == Text::npos);
      return path_ + u"\\" + name;
    }
    MemoryFiles& files_;
    Text path_;
  };

  const uint8_t* data_;
  size_t size_;
  std::set<Text> folders_;
  std::map<Text, uint64_t> files_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  MemoryFile archive(std::span(data, size));
  bool refused = false;
  try {
    ZipReader reader(archive);
    for (const ZipEntry& entry : reader.Entries()) {
      Check(entry.method == 0 || entry.method == 8);
      try {
        CheckEntryName(entry.name);
        CheckStaysInside(entry.name);
      } catch (const Error&) {
        refused = true;
      }
      CheckingSink sink(entry.size);
      try {
        reader.Extract(entry, sink);
      } catch (const Error&) {
        continue;
      }
      Check(sink.written() == entry.size && sink.crc() == entry.crc32);
    }
  } catch (const Error&) {
  }

  MemoryFiles files(data, size);
  try {
    UnpackArchive(files, kWorkDir, kArchivePath);
    Check(!refused);
  } catch (const Error& error) {
    Check(!error.message.empty());
  }
  if (refused) Check(!files.WroteAny());
  return 0;
}
