/*
 * Assembles ZIP archives byte by byte in little-endian order. ZipBuilder collects entries and
 * options, then Build writes each local header with its data, the central directory, an optional
 * ZIP64 locator and the end record. Build records each record's offset in the ZipImage, so its Put
 * methods can later overwrite fields there and a test can damage a built archive. Deflated data is
 * raw zlib output.
 */
#include "tests/support/zip_builder.h"

#include <zlib.h>

#include <random>
#include <stdexcept>

namespace {

// Writes the low byte first, so 0x0102 appends 0x02 and then 0x01.
void Append16(std::vector<uint8_t>& out, uint16_t value) {
  out.push_back(static_cast<uint8_t>(value));
  out.push_back(static_cast<uint8_t>(value >> 8));
}

void Append32(std::vector<uint8_t>& out, uint32_t value) {
  Append16(out, static_cast<uint16_t>(value));
  Append16(out, static_cast<uint16_t>(value >> 16));
}

void AppendBytes(std::vector<uint8_t>& out, const std::string& bytes) { out.insert(out.end(), bytes.begin(), bytes.end()); }

}  // namespace

std::string DeflateRaw(const std::string& data, int level) {
  z_stream stream{};
  // A negative window size makes zlib write a raw stream with no header or checksum, as ZIP
  // entries hold. 8 is zlib's default memory level.
  if (deflateInit2(&stream, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    throw std::runtime_error("deflateInit2");
  }
  // deflateBound sizes the buffer for the whole input, so a single Z_FINISH call can complete the
  // stream.
  std::string out(deflateBound(&stream, data.size()), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  stream.avail_in = static_cast<uInt>(data.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  int status = deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  if (status != Z_STREAM_END) throw std::runtime_error("deflate");
  return out;
}

void ZipImage::Put16(size_t at, uint16_t value) {
  // at() throws std::out_of_range for a position past the end instead of writing outside the
  // image.
  bytes.at(at) = static_cast<uint8_t>(value);
  bytes.at(at + 1) = static_cast<uint8_t>(value >> 8);
}

void ZipImage::Put32(size_t at, uint32_t value) {
  Put16(at, static_cast<uint16_t>(value));
  Put16(at + 2, static_cast<uint16_t>(value >> 16));
}

void ZipImage::PutSizes(size_t entry, uint32_t compressedSize, uint32_t size) {
  // The sizes sit at offsets 18 and 22 in a local header. In a central record they sit at 20 and
  // 24, four bytes later, because of the extra version field.
  Put32(localHeaders.at(entry) + 18, compressedSize);
  Put32(localHeaders.at(entry) + 22, size);
  Put32(centralHeaders.at(entry) + 20, compressedSize);
  Put32(centralHeaders.at(entry) + 24, size);
}

void ZipImage::PutCrc(size_t entry, uint32_t crc) {
  // The CRC is at offset 14 in the local header and 16 in the central record.
  Put32(localHeaders.at(entry) + 14, crc);
  Put32(centralHeaders.at(entry) + 16, crc);
}

ZipBuilder& ZipBuilder::Add(std::string name, std::string data, uint16_t method, uint16_t flags) {
  entries_.push_back({std::move(name), std::move(data), method, flags});
  return *this;
}

ZipBuilder& ZipBuilder::AddEncoded(std::string name, std::string encoded, uint16_t method, uint32_t size) {
  // Flags are 0 and encoded is set, so Build neither deflates nor checksums this data; it writes
  // CRC 0 with the declared size.
  entries_.push_back({std::move(name), std::move(encoded), method, 0, true, size});
  return *this;
}

ZipBuilder& ZipBuilder::WithZip64Locator() {
  zip64Locator_ = true;
  return *this;
}

ZipBuilder& ZipBuilder::WithComment(std::string comment) {
  comment_ = std::move(comment);
  return *this;
}

ZipImage ZipBuilder::Build() const {
  ZipImage image;
  std::vector<uint8_t>& out = image.bytes;
  struct Written {
    uint32_t crc;
    uint32_t compressedSize;
    uint32_t size;
  };
  std::vector<Written> written;
  for (const Entry& entry : entries_) {
    // Only method 8 is deflated. An encoded entry's bytes are written as given, whatever its
    // method.
    const std::string body = entry.method == 8 && !entry.encoded ? DeflateRaw(entry.data) : entry.data;
    const uint32_t crc = entry.encoded ? 0 : static_cast<uint32_t>(
        crc32_z(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(entry.data.data()), entry.data.size()));
    const uint32_t size = entry.encoded ? entry.encodedSize : static_cast<uint32_t>(entry.data.size());
    const bool descriptor = entry.flags & kDataDescriptor;
    image.localHeaders.push_back(out.size());
    Append32(out, 0x04034B50);
    Append16(out, 20);
    Append16(out, entry.flags);
    Append16(out, entry.method);
    Append32(out, 0);  // time and date
    // With the data-descriptor flag, the header's CRC and sizes are zero. The real values follow
    // the data in a record with signature 0x08074B50.
    Append32(out, descriptor ? 0 : crc);
    Append32(out, descriptor ? 0 : static_cast<uint32_t>(body.size()));
    Append32(out, descriptor ? 0 : size);
    Append16(out, static_cast<uint16_t>(entry.name.size()));
    Append16(out, 0);
    AppendBytes(out, entry.name);
    AppendBytes(out, body);
    if (descriptor) {
      Append32(out, 0x08074B50);
      Append32(out, crc);
      Append32(out, static_cast<uint32_t>(body.size()));
      Append32(out, size);
    }
    // The central records repeat the real values, even for entries with a data descriptor.
    written.push_back({crc, static_cast<uint32_t>(body.size()), size});
  }
  image.centralDirectory = out.size();
  for (size_t i = 0; i < entries_.size(); ++i) {
    const Entry& entry = entries_[i];
    image.centralHeaders.push_back(out.size());
    Append32(out, 0x02014B50);
    Append16(out, 20);
    Append16(out, 20);
    Append16(out, entry.flags);
    Append16(out, entry.method);
    Append32(out, 0);
    Append32(out, written[i].crc);
    Append32(out, written[i].compressedSize);
    Append32(out, written[i].size);
    Append16(out, static_cast<uint16_t>(entry.name.size()));
    Append16(out, 0);  // extra
    Append16(out, 0);  // comment
    Append16(out, 0);  // disk
    Append16(out, 0);  // internal attributes
    Append32(out, 0);  // external attributes
    // Each central record points back to its entry's local header offset.
    Append32(out, static_cast<uint32_t>(image.localHeaders[i]));
    AppendBytes(out, entry.name);
  }
  const size_t centralSize = out.size() - image.centralDirectory;
  if (zip64Locator_) {
    Append32(out, 0x07064B50);
    // After the signature come a zero disk number and a zero 8-byte offset, then a total disk
    // count of 1.
    Append32(out, 0);
    Append32(out, 0);
    Append32(out, 0);
    Append32(out, 1);
  }
  image.endRecord = out.size();
  Append32(out, 0x06054B50);
  Append16(out, 0);
  Append16(out, 0);
  // The same entry count is written twice: once for this disk and once as the total.
  Append16(out, static_cast<uint16_t>(entries_.size()));
  Append16(out, static_cast<uint16_t>(entries_.size()));
  Append32(out, static_cast<uint32_t>(centralSize));
  Append32(out, static_cast<uint32_t>(image.centralDirectory));
  Append16(out, static_cast<uint16_t>(comment_.size()));
  AppendBytes(out, comment_);
  return image;
}

std::string RandomBytes(size_t size, uint32_t seed) {
  std::mt19937 generator(seed);
  std::string bytes(size, '\0');
  // Each byte takes the low 8 bits of a Mersenne Twister output, so the same seed always gives the
  // same bytes.
  for (char& c : bytes) c = static_cast<char>(generator());
  return bytes;
}
