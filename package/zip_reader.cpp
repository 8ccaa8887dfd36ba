/*
 * Parses a ZIP archive from its end backwards and streams entry data out of it. The constructor
 * locates the end-of-central-directory record, reads every central record, checks each against its
 * local header and refuses overlapping entries; any failure raises an Error and no reader is made.
 * Extract relies on the offsets and sizes checked there and reads through the two fixed buffers
 * allocated once per reader. It copies stored data or inflates raw deflate data, counting bytes
 * and computing the CRC-32 on the way to the sink.
 */
#include "package/zip_reader.h"

#include <zlib.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

#include "package/code_page_437.h"
#include "platform/error.h"

namespace {

constexpr uint32_t kLocalHeaderSignature = 0x04034B50;
constexpr uint32_t kCentralHeaderSignature = 0x02014B50;
constexpr uint32_t kEndSignature = 0x06054B50;
constexpr uint32_t kZip64LocatorSignature = 0x07064B50;

// Fixed record sizes, variable names, extras and comments excluded; the end record's comment
// length is a 16-bit field, hence kLongestComment.
constexpr size_t kEndSize = 22;
constexpr size_t kZip64LocatorSize = 20;
constexpr size_t kCentralHeaderSize = 46;
constexpr size_t kLocalHeaderSize = 30;
constexpr size_t kLongestComment = 0xFFFF;
// Marks "no position"; the backward search in FindEndRecord also leaves its counter at this value
// when nothing matches.
constexpr size_t kNotFound = static_cast<size_t>(-1);

constexpr uint16_t kFlagEncrypted = 0x0001;
constexpr uint16_t kFlagDataDescriptor = 0x0008;
constexpr uint16_t kFlagStrongEncryption = 0x0040;
constexpr uint16_t kFlagUtf8 = 0x0800;
constexpr uint16_t kFlagMaskedHeader = 0x2000;

constexpr uint16_t kStored = 0;
constexpr uint16_t kDeflated = 8;

// A size, offset or count with all bits set means the real value lives in a ZIP64 extra field,
// which this reader refuses.
constexpr uint32_t kZip64Marker32 = 0xFFFFFFFF;
constexpr uint16_t kZip64Marker16 = 0xFFFF;

// Large buffers keep the number of reads, inflate calls and writes low.
constexpr size_t kInputSize = 256 * 1024;
constexpr size_t kOutputSize = 256 * 1024;

// Little-endian reads with no bounds check, so callers make sure the bytes exist; the bytes 0x34
// 0x12 read as 0x1234.
uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t Get32(const uint8_t* p) { return Get16(p) | static_cast<uint32_t>(Get16(p + 2)) << 16; }

// std::to_string gives ASCII digits only, so widening each char to one UTF-16 unit is exact.
Text Number(uint64_t value) {
  std::string digits = std::to_string(value);
  return Text(digits.begin(), digits.end());
}

[[noreturn]] void Damaged(TextView what) { Raise(u"The package archive is damaged: " + Text(what) + u"."); }

[[noreturn]] void EntryFails(const Text& name, TextView what) {
  Raise(u"The package entry \"" + name + u"\" " + Text(what) + u".");
}

// One central-directory record, its name still in the archive's bytes.
struct CentralRecord {
  uint16_t flags;
  uint16_t method;
  uint32_t crc32;
  uint32_t compressedSize;
  uint32_t size;
  uint16_t diskStart;
  uint32_t localHeaderOffset;
  std::string rawName;
};

// One entry's span from its local header's offset to the end of its compressed data, with the
// index of its ZipEntry so an overlap can be reported by name.
struct Region {
  uint64_t begin;
  uint64_t end;
  size_t entry;
};

void ReadOrDamaged(ReadableFile& archive, uint64_t offset, void* data, size_t size) {
  if (!archive.ReadAt(offset, data, size)) Damaged(u"it cannot be read to its end");
}

// The end-of-central-directory record's fields that say where the central directory lies.
struct EndRecord {
  uint16_t entryCount;
  uint32_t centralSize;
  uint32_t centralOffset;
};

struct CentralDirectory {
  std::vector<CentralRecord> records;
  bool allUtf8;  // every name carries the UTF-8 flag
};

EndRecord FindEndRecord(ReadableFile& archive) {
  const uint64_t archiveSize = archive.Size();
  if (archiveSize < kEndSize) Damaged(u"it has no end-of-central-directory record");

  // The end record sits at the very end, after a comment of at most 65535 bytes.
  const size_t tailSize = static_cast<size_t>(std::min<uint64_t>(archiveSize, kEndSize + kLongestComment));
  // Example: a 1,000,000-byte archive reads its last 65,557 bytes from offset 934,443; one of 100
  // bytes is read whole from offset 0.
  const uint64_t tailOffset = archiveSize - tailSize;
  std::vector<uint8_t> tail(tailSize);
  ReadOrDamaged(archive, tailOffset, tail.data(), tailSize);
  // Searching backwards, the first record whose comment reaches exactly the
  // archive's end is the end record; a signature inside the comment cannot
  // pass for it. When none does, the nearest signature is the end record if
  // only zeros follow it (bsdtar pads what it writes to a pipe or to standard
  // output to whole blocks); otherwise it tells what went wrong.
  size_t end = tailSize - kEndSize + 1;
  size_t nearest = kNotFound;
  // end starts one past the last possible record position, tailSize - 22, so the first test lands
  // there; when nothing breaks the loop, the final decrement from 0 wraps end to kNotFound.
  while (end-- > 0) {
    const uint8_t* p = tail.data() + end;
    if (Get32(p) != kEndSignature) continue;
    // A record spans 22 bytes plus the comment length stored at its offset 20: with tailSize 100,
    // a record at 78 with no comment ends exactly at 100.
    if (end + kEndSize + Get16(p + 20) == tailSize) break;
    if (nearest == kNotFound) nearest = end;
  }
  if (end == kNotFound) {
    if (nearest == kNotFound) Damaged(u"it has no end-of-central-directory record");
    const size_t commentLength = Get16(tail.data() + nearest + 20);
    const size_t available = tailSize - nearest - kEndSize;
    if (commentLength > available) {
      Damaged(u"its end-of-central-directory record announces a comment of " + Number(commentLength) +
              u" bytes, but only " + Number(available) + u" bytes follow it");
    }
    const auto after = tail.begin() + static_cast<ptrdiff_t>(nearest + kEndSize + commentLength);
    // Example: a record at tailSize - 534 with no comment and 512 zero bytes after it is accepted;
    // one nonzero byte among them raises the stray-byte message.
    if (std::any_of(after, tail.end(), [](uint8_t byte) { return byte != 0; })) {
      const size_t stray = available - commentLength;
      Damaged(Number(stray) + (stray == 1 ? u" byte follows" : u" bytes follow") +
              u" its end-of-central-directory record" + (commentLength ? u" and comment" : u"") +
              u", which must end the archive");
    }
    end = nearest;
  }
  const uint8_t* record = tail.data() + end;
  const uint64_t endOffset = tailOffset + end;

  // A ZIP64 locator would fill the 20 bytes just before the end record; only its signature is
  // read, and an archive too short to hold one skips the test.
  if (endOffset >= kZip64LocatorSize) {
    uint8_t locator[4];
    ReadOrDamaged(archive, endOffset - kZip64LocatorSize, locator, sizeof locator);
    if (Get32(locator) == kZip64LocatorSignature) Raise(u"The package archive is a ZIP64 archive, which is not supported.");
  }
  const uint16_t disk = Get16(record + 4);
  const uint16_t centralDisk = Get16(record + 6);
  const uint16_t entriesOnDisk = Get16(record + 8);
  const uint16_t entryCount = Get16(record + 10);
  const uint32_t centralSize = Get32(record + 12);
  const uint32_t centralOffset = Get32(record + 16);
  if (entriesOnDisk == kZip64Marker16 || entryCount == kZip64Marker16 || centralSize == kZip64Marker32 ||
      centralOffset == kZip64Marker32) {
    Raise(u"The package archive is a ZIP64 archive, which is not supported.");
  }
  // A single-disk archive has both disk numbers 0 and the same count on this disk as in total.
  if (disk != 0 || centralDisk != 0 || entriesOnDisk != entryCount) {
    Raise(u"The package archive spans several disks, which is not supported.");
  }
  // Widened to 64 bits so the sum cannot wrap; ending the central directory at or before the end
  // record also bounds the read in ReadCentralDirectory.
  if (uint64_t{centralOffset} + centralSize > endOffset) Damaged(u"its central directory lies outside the archive");
  return {entryCount, centralSize, centralOffset};
}

CentralDirectory ReadCentralDirectory(ReadableFile& archive, const EndRecord& end) {
  // The central directory is at most the archive's size and holds names only.
  const uint32_t centralSize = end.centralSize;
  std::vector<uint8_t> central(centralSize);
  ReadOrDamaged(archive, end.centralOffset, central.data(), centralSize);
  CentralDirectory directory{{}, true};
  directory.records.reserve(end.entryCount);
  size_t at = 0;
  for (uint16_t i = 0; i < end.entryCount; ++i) {
    // at never exceeds centralSize, so these unsigned subtractions cannot wrap.
    if (centralSize - at < kCentralHeaderSize) Damaged(u"its central directory ends before its last entry");
    const uint8_t* p = central.data() + at;
    if (Get32(p) != kCentralHeaderSignature) Damaged(u"a central directory entry has a bad signature");
    const size_t nameLength = Get16(p + 28);
    // Name, extra field and comment follow the 46-byte fixed part, and only the name is kept:
    // lengths 9, 24 and 0 give variable 33 and the next record at at + 79.
    const size_t variable = nameLength + Get16(p + 30) + Get16(p + 32);
    if (centralSize - at - kCentralHeaderSize < variable) Damaged(u"its central directory ends before its last entry");
    CentralRecord entry{Get16(p + 8), Get16(p + 10), Get32(p + 16), Get32(p + 20), Get32(p + 24), Get16(p + 34),
                        Get32(p + 42),
                        std::string(reinterpret_cast<const char*>(p + kCentralHeaderSize), nameLength)};
    // A single record without the UTF-8 flag makes every name decode as code page 437.
    directory.allUtf8 = directory.allUtf8 && (entry.flags & kFlagUtf8);
    directory.records.push_back(std::move(entry));
    at += kCentralHeaderSize + variable;
  }
  // Bytes left after the last counted record are refused.
  if (at != centralSize) Damaged(u"its central directory is larger than its entries");
  return directory;
}

// Each entry checked against its central record and its local header; where
// its local header and data lie goes to *regions.
std::vector<ZipEntry> CheckLocalHeaders(ReadableFile& archive, const CentralDirectory& directory,
                                        uint32_t centralOffset, std::vector<Region>* regions) {
  std::vector<ZipEntry> entries;
  regions->reserve(directory.records.size());
  entries.reserve(directory.records.size());
  for (const CentralRecord& entry : directory.records) {
    Text name = directory.allUtf8 ? FromUtf8(entry.rawName) : FromCodePage437(entry.rawName);
    if (entry.flags & (kFlagEncrypted | kFlagStrongEncryption | kFlagMaskedHeader)) {
      EntryFails(name, u"is encrypted, which is not supported");
    }
    if (entry.compressedSize == kZip64Marker32 || entry.size == kZip64Marker32 ||
        entry.localHeaderOffset == kZip64Marker32 || entry.diskStart == kZip64Marker16) {
      EntryFails(name, u"uses ZIP64 sizes, which are not supported");
    }
    if (entry.method != kStored && entry.method != kDeflated) {
      EntryFails(name, u"uses compression method " + Number(entry.method) + u", which is not supported");
    }
    if (entry.method == kStored && entry.compressedSize != entry.size) {
      EntryFails(name, u"is stored with two different sizes");
    }
    // The fixed local header and the name must end before the central directory; the central name
    // length is used here and matched against the local one below.
    if (uint64_t{entry.localHeaderOffset} + kLocalHeaderSize + entry.rawName.size() > centralOffset) {
      EntryFails(name, u"has a local header outside the archive's data");
    }
    uint8_t local[kLocalHeaderSize];
    ReadOrDamaged(archive, entry.localHeaderOffset, local, kLocalHeaderSize);
    if (Get32(local) != kLocalHeaderSignature) EntryFails(name, u"has a local header with a bad signature");
    const uint16_t localFlags = Get16(local + 6);
    const size_t localNameLength = Get16(local + 26);
    const size_t localExtraLength = Get16(local + 28);
    if (localFlags & (kFlagEncrypted | kFlagStrongEncryption | kFlagMaskedHeader)) {
      EntryFails(name, u"is encrypted, which is not supported");
    }
    if (Get16(local + 8) != entry.method) EntryFails(name, u"has a local header that disagrees on its method");
    // With a data descriptor the local header may hold zeros for CRC and sizes, so they are
    // compared only without one; the central values are used either way.
    if (!(localFlags & kFlagDataDescriptor)) {
      if (Get32(local + 18) == kZip64Marker32 || Get32(local + 22) == kZip64Marker32) {
        EntryFails(name, u"uses ZIP64 sizes, which are not supported");
      }
      if (Get32(local + 14) != entry.crc32 || Get32(local + 18) != entry.compressedSize ||
          Get32(local + 22) != entry.size) {
        EntryFails(name, u"has a local header that disagrees on its sizes or checksum");
      }
    }
    std::string localName(localNameLength, '\0');
    // Matching lengths first keeps the name read within the range checked above.
    if (localNameLength != entry.rawName.size()) EntryFails(name, u"has a local header with another name");
    ReadOrDamaged(archive, entry.localHeaderOffset + kLocalHeaderSize, localName.data(), localNameLength);
    if (localName != entry.rawName) EntryFails(name, u"has a local header with another name");
    // Data start past the local name and the local extra field, whose length may differ from the
    // central one.
    const uint64_t dataOffset = uint64_t{entry.localHeaderOffset} + kLocalHeaderSize + localNameLength + localExtraLength;
    // Keeps all data before the central directory, so Extract reads compressedSize bytes from
    // dataOffset without further bounds checks.
    if (dataOffset + entry.compressedSize > centralOffset) EntryFails(name, u"has data past the end of the archive's data");
    regions->push_back({entry.localHeaderOffset, dataOffset + entry.compressedSize, entries.size()});
    entries.push_back({std::move(name), entry.method, entry.crc32, entry.compressedSize, entry.size, dataOffset});
  }
  return entries;
}

// Each entry's local header, data and the central directory must each own
// their bytes: entries that share data are how archives smuggle content.
void RefuseOverlaps(const std::vector<ZipEntry>& entries, std::vector<Region> regions) {
  // Each span is at least 30 bytes long, so after sorting by start, spans are disjoint exactly
  // when each starts at or after its predecessor's end: [0,120) and [100,300) overlap, [0,120) and
  // [120,300) do not, and two entries sharing one header offset always overlap.
  std::sort(regions.begin(), regions.end(), [](const Region& a, const Region& b) { return a.begin < b.begin; });
  for (size_t i = 1; i < regions.size(); ++i) {
    if (regions[i].begin < regions[i - 1].end) {
      EntryFails(entries[regions[i].entry].name,
                 u"overlaps the entry \"" + entries[regions[i - 1].entry].name + u"\" in the archive");
    }
  }
}

}  // namespace

// The steps run in this order because each feeds the next; entries_ is filled before
// RefuseOverlaps so an overlap can be reported by name.
ZipReader::ZipReader(ReadableFile& archive)
    : archive_(archive), input_(new uint8_t[kInputSize]), output_(new uint8_t[kOutputSize]) {
  const EndRecord end = FindEndRecord(archive);
  const CentralDirectory directory = ReadCentralDirectory(archive, end);
  std::vector<Region> regions;
  entries_ = CheckLocalHeaders(archive, directory, end.centralOffset, &regions);
  RefuseOverlaps(entries_, std::move(regions));
}

ZipReader::~ZipReader() = default;

namespace {

// Ends the zlib stream only when inflateInit2 succeeded, so every exit from Extract, a raised
// Error included, releases the decoder.
class Inflater {
 public:
  Inflater() : stream_{} {}
  ~Inflater() {
    if (ready_) inflateEnd(&stream_);
  }
  Inflater(const Inflater&) = delete;
  Inflater& operator=(const Inflater&) = delete;
  // The negative window size selects raw deflate without zlib header or trailer, as ZIP entries
  // store it.
  bool Start() { return ready_ = inflateInit2(&stream_, -MAX_WBITS) == Z_OK; }
  z_stream& stream() { return stream_; }

 private:
  z_stream stream_;
  bool ready_ = false;
};

}  // namespace

void ZipReader::Extract(const ZipEntry& entry, EntrySink& sink) {
  uint64_t offset = entry.dataOffset;
  uint64_t inputLeft = entry.compressedSize;
  uint64_t written = 0;
  uLong crc = crc32(0, nullptr, 0);
  // Refuses output past the declared size before writing it; written never exceeds entry.size, so
  // the subtraction cannot wrap.
  auto deliver = [&](const uint8_t* data, size_t size) {
    if (size > entry.size - written) EntryFails(entry.name, u"holds more data than its declared size");
    crc = crc32_z(crc, data, size);
    if (!sink.Write(data, size)) EntryFails(entry.name, u"cannot be written");
    written += size;
  };
  auto readInput = [&]() {
    // Reads at most one buffer of the remaining compressed bytes: a 600 KB stored entry comes in
    // pieces of 256, 256 and 88 KB.
    const size_t piece = static_cast<size_t>(std::min<uint64_t>(inputLeft, kInputSize));
    if (!archive_.ReadAt(offset, input_.get(), piece)) EntryFails(entry.name, u"cannot be read from the archive");
    offset += piece;
    inputLeft -= piece;
    return piece;
  };

  if (entry.method == kStored) {
    while (inputLeft > 0) {
      const size_t piece = readInput();
      deliver(input_.get(), piece);
    }
  } else {
    Inflater inflater;
    if (!inflater.Start()) Raise(u"The deflate decoder cannot start: out of memory.");
    z_stream& stream = inflater.stream();
    // inflate may have used up the input and still owe output (the rest of a
    // long match, a literal that did not fit, the final block's end code), so
    // the input runs short only when inflate makes no progress with fresh
    // output space: it then answers Z_BUF_ERROR.
    for (;;) {
      // Input is refilled only once the previous piece is used up and compressed bytes remain; the
      // output buffer is reused each round because deliver has already passed it on.
      if (stream.avail_in == 0 && inputLeft > 0) {
        stream.avail_in = static_cast<uInt>(readInput());
        stream.next_in = input_.get();
      }
      stream.next_out = output_.get();
      stream.avail_out = kOutputSize;
      const int status = inflate(&stream, Z_NO_FLUSH);
      if (status == Z_BUF_ERROR) EntryFails(entry.name, u"ends before its deflate stream does");
      if (status != Z_OK && status != Z_STREAM_END) {
        EntryFails(entry.name, u"does not inflate: " + FromUtf8(stream.msg ? stream.msg : "damaged deflate data"));
      }
      deliver(output_.get(), kOutputSize - stream.avail_out);
      if (status == Z_STREAM_END) break;
    }
    // Input left in the buffer or unread after the end code is refused.
    if (stream.avail_in != 0 || inputLeft != 0) EntryFails(entry.name, u"holds data past the end of its deflate stream");
  }
  // Both checks apply to stored and deflated entries; a short entry is reported before a CRC
  // mismatch.
  if (written != entry.size) EntryFails(entry.name, u"holds less data than its declared size");
  if (crc != entry.crc32) EntryFails(entry.name, u"fails its CRC-32 check");
}
