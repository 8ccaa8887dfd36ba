/*
 * Opens a package that is either a bare zip or an executable whose RCDATA "INSTALL" resource holds
 * the zip. A Window limits the zip reader to those bytes, and View lists the entries and reads the
 * configuration into memory.
 */
#include "tools/kavro-pack/package_archive.h"

#include "package/entry_name.h"
#include "platform/error.h"

namespace {

// 16u << 20 is 16,777,216 bytes, the most the configuration may take in memory.
constexpr uint64_t kConfigLimit = 16u << 20;

class MemorySink : public EntrySink {
 public:
  bool Write(const void* data, size_t size) override {
    // Refuses a chunk that would pass the limit, which stops the extraction.
    if (bytes.size() + size > kConfigLimit) return false;
    bytes.append(static_cast<const char*>(data), size);
    return true;
  }
  std::string bytes;
};

}  // namespace

// The bytes of one resource, seen as a file of its own.
class PackageArchive::Window : public ReadableFile {
 public:
  Window(ReadableFile& file, uint64_t offset, uint64_t size) : file_(file), offset_(offset), size_(size) {}
  uint64_t Size() override { return size_; }
  bool ReadAt(uint64_t offset, void* data, size_t size) override {
    // Written as two comparisons so offset + size cannot overflow: with size_ 100, offset 90 and
    // size 20, 20 > 10 is refused.
    return offset <= size_ && size <= size_ - offset && file_.ReadAt(offset_ + offset, data, size);
  }

 private:
  ReadableFile& file_;
  uint64_t offset_;
  uint64_t size_;
};

bool LooksLikeExecutable(const fs::path& path) {
  Text ignored;
  FileHandle file = OpenForReading(path, &ignored);
  char mark[2] = {};
  // Uses a handle of its own; a file that cannot be opened is not taken as an executable, and the
  // constructor's own open then reports why.
  return file && std::fread(mark, 1, 2, file.get()) == 2 && mark[0] == 'M' && mark[1] == 'Z';
}

PackageArchive::PackageArchive(const fs::path& path) : label_(Display(path)) {
  installer_ = LooksLikeExecutable(path);
  Text message;
  FileHandle handle = OpenForReading(path, &message);
  if (!handle) Raise(u"Cannot open \"" + label_ + u"\": " + message + u".");
  file_ = std::make_unique<NativeReadableFile>(std::move(handle));
  // A bare zip is read whole; an installer narrows this to its payload resource.
  uint64_t offset = 0;
  uint64_t size = file_->Size();
  if (installer_) {
    PeImage image = ReadPeImage(*file_, label_);
    resources_ = ReadResources(*file_, image, label_);
    const Resource* payload = FindPayload(resources_);
    if (!payload) Raise(u"\"" + label_ + u"\" carries no package: it has no RCDATA resource \"INSTALL\".");
    std::optional<uint64_t> at = image.FileOffsetOf(payload->rva, payload->size);
    if (!at) Raise(u"The package resource of \"" + label_ + u"\" lies outside the file.");
    offset = *at;
    size = payload->size;
  }
  window_ = std::make_unique<Window>(*file_, offset, size);
  try {
    reader_ = std::make_unique<ZipReader>(*window_);
  } catch (const Error& error) {
    // Zip errors are raised again with the file's label in front.
    Raise(u"\"" + label_ + u"\": " + error.message);
  }
}

PackageArchive::~PackageArchive() = default;

PackageView PackageArchive::View() {
  PackageView view;
  view.label = label_;
  view.archived = true;
  for (const ZipEntry& entry : reader_->Entries()) {
    try {
      CheckEntryName(entry.name);
    } catch (const Error& refused) {
      // A refused name is recorded, but the entry is still listed and checked.
      view.findings.push_back({Finding::kError, refused.message + u" The installer would stop at start."});
    }
    if (entry.IsFolder()) continue;
    view.files.push_back({entry.name, entry.size, fs::path()});
    if (!IsConfigName(entry.name)) continue;
    // A later matching entry replaces an earlier one, and config is set only when the extraction
    // succeeds.
    view.configName = entry.name;
    MemorySink sink;
    try {
      reader_->Extract(entry, sink);
      view.config = std::move(sink.bytes);
    } catch (const Error& error) {
      view.findings.push_back({Finding::kError, u"\"" + entry.name + u"\" cannot be read: " + error.message});
    }
  }
  return view;
}
