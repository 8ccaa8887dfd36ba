// Whatever a vendor packs, the installer must unpack: any bytes, packed into
// a valid archive by a writer of our own that shares nothing with the reader
// (zlib's deflate at any level, strategy, window and memory level, flushed at
// any points and retuned mid-stream, or stored), extract to exactly those
// bytes. The reader may refuse nothing here.
//
// Input, read from the front (missing bytes read as zero):
//   entry count (1 + byte % 4), then per entry:
//     options: 1 deflate, 2 data descriptor, 4 descriptor signature,
//              8 sizes also in a described local header, 16 inside a folder
//              (with a folder entry), 32 UTF-8 flag, 64 extra fields
//     level, strategy, window bits, memory level
//     piece count (byte % 8), then per piece:
//       kind byte: bit 0 a run, else literal bytes;
//         literal: length byte, then that many bytes;
//         run: pattern length (1 + byte % 32), the pattern, then the run's
//              length: with kind bit 1, 32 KiB blocks (byte % 20) plus a
//              signed 16-bit offset, so that every buffer boundary is a small
//              mutation away; without it, an unsigned 16-bit length;
//       flush byte (byte % 5: none, partial, sync, full, block), then with
//         its bit 7 a byte that retunes level (% 10) and strategy (/ 10 % 5);
//         both are read for stored entries too and mean nothing there.
//   archive tail: comment length (byte % 64) and its bytes, then zero padding
//   (byte % 3 * 512), which bsdtar writes too.
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/check.h"
#include "package/memory_file.h"
#include "package/zip_reader.h"
#include "platform/error.h"

namespace {

// Entries stay small enough that every execution is quick.
constexpr size_t kMostData = 640 * 1024;

class Input {
 public:
  Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  // Little-endian.
  uint16_t Word() {
    const uint8_t low = Byte();
    return static_cast<uint16_t>(low | Byte() << 8);
  }
  std::string Bytes(size_t count) {
    std::string bytes;
    while (count-- > 0) bytes.push_back(static_cast<char>(Byte()));
    return bytes;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

const int kStrategies[] = {Z_DEFAULT_STRATEGY, Z_FILTERED, Z_HUFFMAN_ONLY, Z_RLE, Z_FIXED};
const int kFlushes[] = {Z_NO_FLUSH, Z_PARTIAL_FLUSH, Z_SYNC_FLUSH, Z_FULL_FLUSH, Z_BLOCK};

class Deflater {
 public:
  Deflater(int level, int strategy, int windowBits, int memLevel) : stream_{} {
    Check(deflateInit2(&stream_, level, Z_DEFLATED, -windowBits, memLevel, strategy) == Z_OK);
  }
  ~Deflater() { deflateEnd(&stream_); }
  Deflater(const Deflater&) = delete;
  Deflater& operator=(const Deflater&) = delete;

  void Feed(const std::string& data, int flush) {
    stream_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream_.avail_in = static_cast<uInt>(data.size());
    // deflate owes output until it leaves room in a call that has all its input.
    do {
      Run(flush);
    } while (stream_.avail_in > 0 || stream_.avail_out == 0);
  }
  void Retune(int level, int strategy) {
    // deflateParams flushes what it holds and wants room for it.
    int status = Z_BUF_ERROR;
    for (int attempt = 0; attempt < 64 && status == Z_BUF_ERROR; ++attempt) {
      MakeRoom();
      status = deflateParams(&stream_, level, strategy);
      output_.resize(output_.size() - stream_.avail_out);
    }
    Check(status == Z_OK);
  }
  std::string Finish() {
    stream_.avail_in = 0;
    while (Run(Z_FINISH) != Z_STREAM_END) {
    }
    return output_;
  }

 private:
  void MakeRoom() {
    const size_t used = output_.size();
    output_.resize(used + 65536);
    stream_.next_out = reinterpret_cast<Bytef*>(output_.data() + used);
    stream_.avail_out = 65536;
  }
  int Run(int flush) {
    MakeRoom();
    const int status = deflate(&stream_, flush);
    Check(status == Z_OK || status == Z_STREAM_END || status == Z_BUF_ERROR);
    output_.resize(output_.size() - stream_.avail_out);
    return status;
  }

  z_stream stream_;
  std::string output_;
};

struct Packed {
  std::string name;
  std::string data;
  uint16_t method;
  uint16_t flags;
  std::string body;
  uint32_t crc;
  bool sizesInDescribedHeader;
  bool descriptorSignature;
  std::string localExtra;
  std::string centralExtra;
};

void Put16(std::string& out, uint32_t value) {
  out.push_back(static_cast<char>(value));
  out.push_back(static_cast<char>(value >> 8));
}

void Put32(std::string& out, uint32_t value) {
  Put16(out, value & 0xFFFF);
  Put16(out, value >> 16);
}

// An extra field of an ID that no reader knows, which it must skip.
std::string ExtraField(size_t size) {
  std::string extra;
  Put16(extra, 0xCAFE);
  Put16(extra, static_cast<uint32_t>(size));
  return extra + std::string(size, 'e');
}

std::string EntryData(Input& input, Deflater* deflater, size_t& budget) {
  std::string data;
  const int pieces = input.Byte() % 8;
  for (int i = 0; i < pieces; ++i) {
    std::string piece;
    const uint8_t kind = input.Byte();
    if (kind & 1) {
      piece = input.Bytes(1 + input.Byte() % 32);
      long length;
      if (kind & 2) {
        const size_t blocks = input.Byte() % 20;
        const int16_t offset = static_cast<int16_t>(input.Word());
        length = std::max(0L, static_cast<long>(blocks * 32768) + offset);
      } else {
        length = input.Word();
      }
      const size_t size = std::min(static_cast<size_t>(length), budget);
      while (piece.size() < size) piece.append(piece, 0, std::min(piece.size(), size - piece.size()));
      piece.resize(size);
    } else {
      piece = input.Bytes(std::min<size_t>(input.Byte(), budget));
    }
    budget -= piece.size();
    const uint8_t flush = input.Byte();
    const uint8_t tune = flush & 0x80 ? input.Byte() : 0;
    if (deflater) {
      deflater->Feed(piece, kFlushes[flush % 5]);
      if (flush & 0x80) deflater->Retune(tune % 10, kStrategies[tune / 10 % 5]);
    }
    data += piece;
  }
  return data;
}

Packed PackEntry(Input& input, size_t index, size_t& budget) {
  const uint8_t options = input.Byte();
  const int level = input.Byte() % 10;
  const int strategy = kStrategies[input.Byte() % 5];
  const int windowBits = 9 + input.Byte() % 7;
  const int memLevel = 1 + input.Byte() % 9;
  Packed entry;
  entry.name = (options & 16 ? "d" + std::to_string(index) + "/" : "") + "e" + std::to_string(index) + ".bin";
  entry.method = options & 1 ? 8 : 0;
  entry.flags = static_cast<uint16_t>((options & 2 ? 0x0008 : 0) | (options & 32 ? 0x0800 : 0));
  entry.sizesInDescribedHeader = options & 8;
  entry.descriptorSignature = options & 4;
  if (options & 64) {
    entry.localExtra = ExtraField(index * 3);
    entry.centralExtra = ExtraField(index + 1);
  }
  if (entry.method == 8) {
    Deflater deflater(level, strategy, windowBits, memLevel);
    entry.data = EntryData(input, &deflater, budget);
    entry.body = deflater.Finish();
  } else {
    entry.data = EntryData(input, nullptr, budget);
    entry.body = entry.data;
  }
  entry.crc = static_cast<uint32_t>(
      crc32_z(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(entry.data.data()), entry.data.size()));
  return entry;
}

Packed FolderRecord(const std::string& name) {
  return {name, "", 0, 0, "", static_cast<uint32_t>(crc32(0, nullptr, 0)), false, false, "", ""};
}

std::string Archive(const std::vector<Packed>& entries, const std::string& comment) {
  std::string out;
  std::vector<uint32_t> offsets;
  for (const Packed& e : entries) {
    offsets.push_back(static_cast<uint32_t>(out.size()));
    const bool described = e.flags & 0x0008;
    const bool sizes = !described || e.sizesInDescribedHeader;
    Put32(out, 0x04034B50);
    Put16(out, 20);
    Put16(out, e.flags);
    Put16(out, e.method);
    Put32(out, 0x21);  // 1980-01-01 00:00
    Put32(out, sizes ? e.crc : 0);
    Put32(out, sizes ? static_cast<uint32_t>(e.body.size()) : 0);
    Put32(out, sizes ? static_cast<uint32_t>(e.data.size()) : 0);
    Put16(out, static_cast<uint32_t>(e.name.size()));
    Put16(out, static_cast<uint32_t>(e.localExtra.size()));
    out += e.name + e.localExtra + e.body;
    if (described) {
      if (e.descriptorSignature) Put32(out, 0x08074B50);
      Put32(out, e.crc);
      Put32(out, static_cast<uint32_t>(e.body.size()));
      Put32(out, static_cast<uint32_t>(e.data.size()));
    }
  }
  const size_t central = out.size();
  for (size_t i = 0; i < entries.size(); ++i) {
    const Packed& e = entries[i];
    Put32(out, 0x02014B50);
    Put16(out, 0x031E);  // made on Unix
    Put16(out, 20);
    Put16(out, e.flags);
    Put16(out, e.method);
    Put32(out, 0x21);
    Put32(out, e.crc);
    Put32(out, static_cast<uint32_t>(e.body.size()));
    Put32(out, static_cast<uint32_t>(e.data.size()));
    Put16(out, static_cast<uint32_t>(e.name.size()));
    Put16(out, static_cast<uint32_t>(e.centralExtra.size()));
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, 0);
    Put32(out, 0);
    Put32(out, offsets[i]);
    out += e.name + e.centralExtra;
  }
  const size_t centralSize = out.size() - central;
  Put32(out, 0x06054B50);
  Put32(out, 0);
  Put16(out, static_cast<uint32_t>(entries.size()));
  Put16(out, static_cast<uint32_t>(entries.size()));
  Put32(out, static_cast<uint32_t>(centralSize));
  Put32(out, static_cast<uint32_t>(central));
  Put16(out, static_cast<uint32_t>(comment.size()));
  return out + comment;
}

// Compares what the reader delivers with what was packed, piece by piece.
class ComparingSink : public EntrySink {
 public:
  explicit ComparingSink(const std::string& expected) : expected_(expected) {}
  bool Write(const void* data, size_t size) override {
    Check(size <= expected_.size() - at_);
    Check(std::memcmp(data, expected_.data() + at_, size) == 0);
    at_ += size;
    return true;
  }
  size_t delivered() const { return at_; }

 private:
  const std::string& expected_;
  size_t at_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input input(data, size);
  size_t budget = kMostData;
  std::vector<Packed> entries;
  const size_t count = 1 + input.Byte() % 4;
  for (size_t i = 0; i < count; ++i) {
    Packed entry = PackEntry(input, i, budget);
    const size_t slash = entry.name.find('/');
    if (slash != std::string::npos) entries.push_back(FolderRecord(entry.name.substr(0, slash + 1)));
    entries.push_back(std::move(entry));
  }
  // No reader can tell an end record from a copy of one in the comment, nor,
  // once padding follows, from a copy in the data: a valid archive has none.
  std::string comment = input.Bytes(input.Byte() % 64);
  std::replace(comment.begin(), comment.end(), 'P', 'p');
  size_t padding = input.Byte() % 3 * 512;
  std::string archive = Archive(entries, comment);
  if (padding > 0 && archive.find("PK\x05\x06") < archive.size() - comment.size() - 22) padding = 0;
  archive.append(padding, '\0');

  MemoryFile file(std::span(reinterpret_cast<const uint8_t*>(archive.data()), archive.size()));
  try {
    ZipReader reader(file);
    Check(reader.Entries().size() == entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
      const ZipEntry& entry = reader.Entries()[i];
      Check(entry.name == FromUtf8(entries[i].name));
      Check(entry.size == entries[i].data.size());
      ComparingSink sink(entries[i].data);
      reader.Extract(entry, sink);
      Check(sink.delivered() == entries[i].data.size());
    }
  } catch (const Error& error) {
    std::fprintf(stderr, "refused: %s\n", ToUtf8(error.message).c_str());
    FailCheck(__FILE__, __LINE__, "the reader refused a valid archive");
  }
  return 0;
}
