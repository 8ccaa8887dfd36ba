/*
 * Makes self-deleting scratch folders with unique names, reads and writes files as raw bytes,
 * supplies the sample configuration and the clean package that lints without findings, and runs
 * kavro-pack through RunKavroPack, returning its exit status.
 */
#include "tests/pack/pack_fixture.h"

#include <atomic>
#include <chrono>
#include <fstream>
#include <random>

#include "platform/code_page.h"

ScratchFolder::ScratchFolder() {
  static std::atomic<int> counter{0};
  // The clock stamp and the counter together keep two folders made in the same tick apart.
  auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
  path_ = fs::temp_directory_path() / ("kavro-pack-test-" + std::to_string(stamp) + "-" + std::to_string(++counter));
  fs::create_directories(path_);
}

ScratchFolder::~ScratchFolder() {
  std::error_code ignored;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  fs::remove_all(path_, ignored);
}

fs::path ScratchFolder::Write(const std::string& relative, const std::string& bytes) const {
  fs::path target = path_ / fs::path(relative).make_preferred();
  fs::create_directories(target.parent_path());
  WriteBytes(target, bytes);
  return target;
}

fs::path TestStub(const char* name) { return fs::path(KAVRO_TEST_STUBS) / name; }

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened reads as an empty string.
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string Gbk(TextView text) { return EncodeAnsi(text, 936); }

Text SampleConfig() {
  return u"[配置]\r\n标题=Kavro插件安装\r\n[支持]\r\n#1为支持\r\nX4=1\r\nX8_64=1\r\n"
         u"[X4]\r\n文件1=32\\1.cpg;Draw\\Plugins\\Pelmo.cpg\r\n"
         u"[X8_64]\r\n文件1=64\\1.cpg;Draw\\Plugins64\\Pelmo.cpg\r\n";
}

void WriteCleanPackage(const ScratchFolder& folder) {
  folder.Write("install.ini", Utf16File(SampleConfig()));
  folder.Write("32/1.cpg", std::string(3000, 'a') + "thirty-two");
  folder.Write("64/1.cpg", std::string(3000, 'b') + "sixty-four");
  folder.Write("CT.exe", "MZ companion");
}

int Pack(std::vector<Text> arguments) { return RunKavroPack(arguments); }

// Paths are passed to kavro-pack in their display form.
Text Arg(const fs::path& path) { return Display(path); }
