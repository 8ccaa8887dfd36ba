/*
 * Writes ZIP entries into an open file from a given base, in one pass per entry where possible.
 * Add writes a local header with CRC and compressed size zero and streams the input through raw
 * deflate. If the result would be no smaller, it seeks back and stores the bytes instead. It then
 * rewrites the header in place with the real values and records the entry in written_. Finish is
 * called after every entry and writes the central directory and end record from written_.
 */
#include "tools/kavro-pack/zip_writer.h"

#include <zlib.h>

#include <cstring>

#include "platform/error.h"
#include "tools/kavro-pack/byte_order.h"

namespace {

constexpr size_t kChunk = 1 << 18;
constexpr uint32_t kLocalSignature = 0x04034B50;
constexpr uint32_t kCentralSignature = 0x02014B50;
constexpr uint32_t kEndSignature = 0x06054B50;
constexpr uint16_t kVersion = 20;          // 2.0, MS-DOS attributes
constexpr uint16_t kFlagUtf8 = 0x0800;     // names are UTF-8, for every entry alike
constexpr uint16_t kDosTime = 0;           // 00:00:00
constexpr uint16_t kDosDate = (0 << 9) | (1 << 5) | 1;  // 1980-01-01
constexpr uint32_t kArchiveAttribute = 0x20;
constexpr uint64_t kZip32Limit = 0xFFFFFFFF;  // the value that would mean ZIP64
constexpr int kLevel = 6;

}  // namespace

// Where an entry's bytes come from, read from the start as often as needed.
class ZipWriter::Input {
 public:
  virtual ~Input() = default;
  virtual uint64_t Size() const = 0;
  // Add rewinds before each pass, so an input is always read from its start. A FileInput has
  // nothing to read until it is first rewound.
  virtual void Rewind() = 0;
  // Up to `size` bytes; 0 at the end.
  virtual size_t Read(uint8_t* data, size_t size) = 0;
};

namespace {

class FileInput : public ZipWriter::Input {
 public:
  FileInput(const fs::path& path, uint64_t size) : path_(path), size_(size) {
    Text message;
    file_ = OpenForReading(path, &message);
    if (!file_) Raise(u"Cannot read \"" + Display(path) + u"\": " + message + u".");
  }
  uint64_t Size() const override { return size_; }
  void Rewind() override {
    if (!SeekTo(file_.get(), 0)) Raise(u"Cannot read \"" + Display(path_) + u"\" again.");
    left_ = size_;
  }
  size_t Read(uint8_t* data, size_t size) override {
    // A caller may ask for more than is left, and reading stops at the listed size. Getting fewer
    // bytes than that before the end raises, as the file has shrunk or failed.
    size_t want = static_cast<size_t>(std::min<uint64_t>(size, left_));
    size_t got = want ? std::fread(data, 1, want, file_.get()) : 0;
    if (got != want) Raise(u"\"" + Display(path_) + u"\" changed or could not be read while it was packed.");
    left_ -= got;
    // A file that grew after it was listed would be cut short without a word.
    if (left_ == 0 && got < size && std::fgetc(file_.get()) != EOF) {
      Raise(u"\"" + Display(path_) + u"\" changed while it was packed.");
    }
    return got;
  }

 private:
  fs::path path_;
  uint64_t size_;
  uint64_t left_ = 0;
  FileHandle file_;
};

class BytesInput : public ZipWriter::Input {
 public:
  // Holds only a reference, so the string must outlive the input; AddBytes keeps it within one
  // call.
  explicit BytesInput(const std::string& bytes) : bytes_(bytes) {}
  uint64_t Size() const override { return bytes_.size(); }
  void Rewind() override { at_ = 0; }
  size_t Read(uint8_t* data, size_t size) override {
    size_t n = std::min(size, bytes_.size() - at_);
    std::memcpy(data, bytes_.data() + at_, n);
    at_ += n;
    return n;
  }

 private:
  const std::string& bytes_;
  size_t at_ = 0;
};

}  // namespace

ZipWriter::ZipWriter(std::FILE* out, uint64_t base, const Text& outLabel)
    : out_(out), base_(base), outLabel_(outLabel), stream_(std::make_unique<z_stream_s>()), in_(kChunk),
      deflated_(kChunk) {
  std::memset(stream_.get(), 0, sizeof(z_stream_s));
  // Negative window bits make zlib write raw deflate data with no header or checksum, the form ZIP
  // method 8 stores; memory level 8 is zlib's default.
  if (deflateInit2(stream_.get(), kLevel, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    Raise(u"The deflate encoder cannot start: out of memory.");
  }
}

ZipWriter::~ZipWriter() { deflateEnd(stream_.get()); }

void ZipWriter::AddFile(const Text& name, const fs::path& path, uint64_t size, const Progress& progress) {
  FileInput input(path, size);
  Add(name, input, progress);
}

void ZipWriter::AddBytes(const Text& name, const std::string& bytes) {
  BytesInput input(bytes);
  Add(name, input, Progress());
}

void ZipWriter::Write(const void* data, size_t size) {
  if (size && std::fwrite(data, 1, size, out_) != size) Raise(u"Cannot write \"" + outLabel_ + u"\": the disk may be full.");
}

// Positions count from base_, so entry offsets and the directory offset are relative to the
// archive's own start, not the file's.
uint64_t ZipWriter::Position() { return TellOf(out_) - base_; }

// The name and an empty extra field are the only parts of variable length. The header written
// again at the same offset therefore has the same length and does not shift the data.
void ZipWriter::WriteLocalHeader(const Written& entry) {
  std::string header;
  Append32(&header, kLocalSignature);
  Append16(&header, kVersion);
  Append16(&header, kFlagUtf8);
  Append16(&header, entry.method);
  Append16(&header, kDosTime);
  Append16(&header, kDosDate);
  Append32(&header, entry.crc);
  Append32(&header, entry.compressedSize);
  Append32(&header, entry.size);
  Append16(&header, static_cast<uint16_t>(entry.name.size()));
  Append16(&header, 0);
  header += entry.name;
  Write(header.data(), header.size());
}

void ZipWriter::Add(const Text& name, Input& input, const Progress& progress) {
  if (input.Size() >= kZip32Limit) {
    Raise(u"\"" + name + u"\" is 4 GiB or larger; the installer reads no ZIP64 archives, which files this large need.");
  }
  if (written_.size() >= 0xFFFF) Raise(u"The package holds more than 65534 files, more than an archive without ZIP64 can list.");
  Written entry{ToUtf8(name), Z_DEFLATED, 0, 0, static_cast<uint32_t>(input.Size()), 0};
  if (entry.name.size() > 0xFFFF) Raise(u"The name \"" + name + u"\" is too long for an archive.");
  uint64_t offset = Position();
  if (offset >= kZip32Limit) Raise(u"The package is 4 GiB or larger, more than an archive without ZIP64 can hold.");
  entry.offset = static_cast<uint32_t>(offset);
  WriteLocalHeader(entry);
  const uint64_t dataStart = TellOf(out_);

  input.Rewind();
  deflateReset(stream_.get());
  uint32_t crc = crc32(0, nullptr, 0);
  uint64_t compressed = 0;
  uint64_t done = 0;
  bool smaller = true;
  int flush = Z_NO_FLUSH;
  do {
    size_t got = input.Read(in_.data(), in_.size());
    crc = crc32(crc, in_.data(), static_cast<uInt>(got));
    done += got;
    // The chunk that completes the listed size is deflated with Z_FINISH; an empty input finishes
    // on its first, zero-byte read.
    flush = done == input.Size() ? Z_FINISH : Z_NO_FLUSH;
    stream_->next_in = in_.data();
    stream_->avail_in = static_cast<uInt>(got);
    // deflate is called again while it fills the whole output buffer, because a full buffer may
    // leave output pending; room left over means the chunk is consumed.
    do {
      stream_->next_out = deflated_.data();
      stream_->avail_out = static_cast<uInt>(deflated_.size());
      deflate(stream_.get(), flush);
      size_t produced = deflated_.size() - stream_->avail_out;
      compressed += produced;
      // Once deflating is no smaller the entry will be stored: writing on would be wasted.
      if (compressed >= input.Size()) smaller = false;
      if (smaller) Write(deflated_.data(), produced);
    } while (stream_->avail_out == 0);
    if (progress) progress(got);
  } while (flush != Z_FINISH && smaller);
  entry.crc = crc;

  // An empty input deflates to a few bytes, which is not below 0, so it is stored with no data.
  // Every deflated byte written so far came before compressed reached the size, so the stored copy
  // overwrites all of them.
  if (!smaller) {
    // Stored: the bytes as they are, read once more.
    if (!SeekTo(out_, dataStart)) Raise(u"Cannot write \"" + outLabel_ + u"\".");
    input.Rewind();
    uint32_t again = crc32(0, nullptr, 0);
    uint64_t copied = 0;
    for (size_t got; (got = input.Read(in_.data(), in_.size())) > 0;) {
      again = crc32(again, in_.data(), static_cast<uInt>(got));
      Write(in_.data(), got);
      // Only the bytes that the first pass did not reach count as progress.
      if (progress && copied + got > done) progress(copied + got - std::max(copied, done));
      copied += got;
    }
    // The first pass may have stopped early: the CRC of the whole comes from this one.
    entry.crc = again;
    if (copied != input.Size()) Raise(u"\"" + name + u"\" changed while it was packed.");
    entry.method = 0;
    compressed = input.Size();
  }
  // Either case fits 32 bits: deflated output stayed below the input size, and a stored size
  // equals it.
  entry.compressedSize = static_cast<uint32_t>(compressed);
  const uint64_t end = TellOf(out_);
  if (end - base_ >= kZip32Limit) Raise(u"The package is 4 GiB or larger, more than an archive without ZIP64 can hold.");
  // The local header gets the sizes and CRC now that they are known.
  if (!SeekTo(out_, base_ + entry.offset)) Raise(u"Cannot write \"" + outLabel_ + u"\".");
  WriteLocalHeader(entry);
  if (!SeekTo(out_, end)) Raise(u"Cannot write \"" + outLabel_ + u"\".");
  written_.push_back(std::move(entry));
}

uint64_t ZipWriter::Finish() {
  const uint64_t start = Position();
  std::string directory;
  for (const Written& entry : written_) {
    // Each central record repeats the local header's values and adds the archive attribute and the
    // entry's local header offset. Its extra, comment, disk and internal attribute fields are
    // zero.
    Append32(&directory, kCentralSignature);
    Append16(&directory, kVersion);
    Append16(&directory, kVersion);
    Append16(&directory, kFlagUtf8);
    Append16(&directory, entry.method);
    Append16(&directory, kDosTime);
    Append16(&directory, kDosDate);
    Append32(&directory, entry.crc);
    Append32(&directory, entry.compressedSize);
    Append32(&directory, entry.size);
    Append16(&directory, static_cast<uint16_t>(entry.name.size()));
    Append16(&directory, 0);  // extra field
    Append16(&directory, 0);  // comment
    Append16(&directory, 0);  // disk
    Append16(&directory, 0);  // internal attributes
    Append32(&directory, kArchiveAttribute);
    Append32(&directory, entry.offset);
    directory += entry.name;
  }
  // 22 bytes is the end record with no comment; the directory's offset must fit its 32-bit field.
  if (start + directory.size() + 22 >= kZip32Limit) {
    Raise(u"The package is 4 GiB or larger, more than an archive without ZIP64 can hold.");
  }
  const uint32_t directorySize = static_cast<uint32_t>(directory.size());
  Append32(&directory, kEndSignature);
  Append16(&directory, 0);
  Append16(&directory, 0);
  // The entry count goes into both the this-disk and total fields, as the archive spans a single
  // disk.
  Append16(&directory, static_cast<uint16_t>(written_.size()));
  Append16(&directory, static_cast<uint16_t>(written_.size()));
  Append32(&directory, directorySize);
  Append32(&directory, static_cast<uint32_t>(start));
  Append16(&directory, 0);
  Write(directory.data(), directory.size());
  return Position();
}
