// Times the package unpacking against unzip and bsdtar on a generated payload,
// and measures the unpacking's peak resident memory at two payload sizes.
//
//   bench_unzip [folder] [rounds]        folder for the payloads (default $TMPDIR/kavro-bench)
//   bench_unzip --extract <workDir>      unpacks <workDir>install.zip, prints its peak memory in kB
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "package/work_area.h"
#include "platform/error.h"
#include "platform/posix/posix_file_system.h"

// Handed to each child, so it inherits this process's environment, including the PATH that
// posix_spawnp searches.
extern char** environ;

namespace fs = std::filesystem;

namespace {

constexpr uint64_t kMegabyte = 1024 * 1024;

// The kernel's high-water mark of resident memory for this process, in kB as /proc reports it; -1
// when the file or the line is missing.
long PeakResidentKilobytes() {
  FILE* status = std::fopen("/proc/self/status", "r");
  if (!status) return -1;
  char line[256];
  long peak = -1;
  while (std::fgets(line, sizeof line, status)) {
    if (std::strncmp(line, "VmHWM:", 6) == 0) peak = std::strtol(line + 6, nullptr, 10);
  }
  std::fclose(status);
  return peak;
}

// Child mode: the unpacking runs in a fresh process, so the peak it reports belongs to the
// unpacking alone. workDir must end in a separator because the archive path is formed by plain
// concatenation; RunOurs passes it with a trailing slash.
int Extract(const char* workDir) {
  PosixFileSystem files;
  Text work = FromUtf8(workDir);
  try {
    UnpackArchive(files, work, work + u"install.zip");
  } catch (const Error& error) {
    std::fprintf(stderr, "%s\n", ToUtf8(error.message).c_str());
    return 1;
  }
  std::printf("%ld\n", PeakResidentKilobytes());
  return 0;
}

// Text that compresses about as well as source code or documents do.
void WriteCompressible(const fs::path& path, uint64_t size, uint32_t seed) {
  // A fixed vocabulary of 2000 lower-case words of 2 to 10 letters; the same seed always gives the
  // same file.
  std::mt19937 generator(seed);
  std::vector<std::string> words;
  for (int i = 0; i < 2000; ++i) {
    std::string word;
    for (int n = 2 + generator() % 9; n > 0; --n) word += static_cast<char>('a' + generator() % 26);
    words.push_back(word);
  }
  FILE* file = std::fopen(path.c_str(), "wb");
  std::string chunk;
  for (uint64_t written = 0; written < size;) {
    chunk.clear();
    // Words are joined by spaces, about one in twelve by a newline instead, until the chunk passes
    // 1 MB; only the last piece is cut so the file ends at size exactly.
    while (chunk.size() < kMegabyte) {
      chunk += words[generator() % words.size()];
      chunk += generator() % 12 ? ' ' : '\n';
    }
    size_t piece = static_cast<size_t>(std::min<uint64_t>(chunk.size(), size - written));
    std::fwrite(chunk.data(), 1, piece, file);
    written += piece;
  }
  std::fclose(file);
}

void WriteRandom(const fs::path& path, uint64_t size, uint32_t seed) {
  std::mt19937_64 generator(seed);
  FILE* file = std::fopen(path.c_str(), "wb");
  std::vector<uint64_t> chunk(kMegabyte / 8);
  for (uint64_t written = 0; written < size;) {
    // Each megabyte is refilled with fresh 64-bit values, so no block repeats and deflate finds
    // nothing to shrink.
    for (uint64_t& word : chunk) word = generator();
    size_t piece = static_cast<size_t>(std::min<uint64_t>(kMegabyte, size - written));
    std::fwrite(chunk.data(), 1, piece, file);
    written += piece;
  }
  std::fclose(file);
}

// Runs a program to its end; its standard output goes to the returned text
// when capture is set, to /dev/null otherwise. Returns the wall time in seconds.
double Run(const std::vector<std::string>& arguments, const fs::path& directory, std::string* capture = nullptr) {
  int pipeEnds[2];
  // The pipe is made even without capture; the read loop below drains it either way.
  if (pipe(pipeEnds) != 0) std::exit(2);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (capture) {
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
  } else {
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", 0, 0);
  }
  // The child does not keep the read end; only the parent reads it.
  posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
  posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  // The clock starts before the spawn, so process start-up is counted for every program alike.
  auto start = std::chrono::steady_clock::now();
  pid_t child;
  if (posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
    std::fprintf(stderr, "cannot start %s\n", argv[0]);
    std::exit(2);
  }
  // The parent must close its write end, or read would never see end of file once the child exits.
  close(pipeEnds[1]);
  char buffer[256];
  ssize_t got;
  while ((got = read(pipeEnds[0], buffer, sizeof buffer)) > 0) {
    if (capture) capture->append(buffer, static_cast<size_t>(got));
  }
  close(pipeEnds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  posix_spawn_file_actions_destroy(&actions);
  // A child that fails or is killed by a signal ends the whole benchmark with status 2.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "%s failed\n", argv[0]);
    std::exit(2);
  }
  return seconds;
}

struct Payload {
  fs::path archive;
  uint64_t bytes;
  size_t files;
};

// One large compressible file, a few hundred small files, and incompressible
// data. The same size always gives the same archive, so one made by an earlier
// run is used again.
Payload MakePayload(const fs::path& folder, uint64_t total) {
  fs::path source = folder / "source";
  fs::path archive = folder / ("payload-" + std::to_string(total / kMegabyte) + "MB.zip");
  // 402 is the count a fresh build reaches (400 small files plus two), so a reused archive reports
  // it without recounting.
  Payload payload{archive, total, 402};
  if (fs::exists(archive)) return payload;
  payload.files = 0;
  fs::remove_all(source);
  fs::create_directories(source / "small");
  std::mt19937 generator(42);
  uint64_t small = 0;
  for (int i = 0; i < 400; ++i) {
    // Small files run from 1 KB to 129 KB.
    uint64_t size = 1024 + generator() % (128 * 1024);
    WriteCompressible(source / "small" / ("file" + std::to_string(i) + ".txt"), size, i);
    small += size;
    ++payload.files;
  }
  // For 256 MB: 64 MB of random data, about 26 MB of small files (400 at about 65 KB each), and
  // the large text file takes the rest, about 166 MB.
  uint64_t random = total / 4;
  WriteRandom(source / "random.bin", random, 7);
  WriteCompressible(source / "large.txt", total - random - small, 9);
  payload.files += 2;
  // Zipped from inside the source folder, so entries have relative paths; written as .part and
  // then renamed, so an interrupted run leaves no archive that the exists check would take for
  // finished.
  Run({"zip", "-q", "-r", archive.string() + ".part", "."}, source);
  fs::rename(archive.string() + ".part", archive);
  fs::remove_all(source);
  return payload;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  // With 5 rounds, the third of five sorted values; with 4, the mean of the second and third.
  size_t middle = values.size() / 2;
  return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// This program's own path, for running itself in --extract mode.
std::string Self() { return fs::read_symlink("/proc/self/exe").string(); }

// Our unpacking reads WorkDir + "install.zip" and writes WorkDir + "install\".
double RunOurs(const Payload& payload, const fs::path& work, long* peakKilobytes) {
  fs::remove_all(work);
  fs::create_directories(work);
  // A hard link puts the archive where the unpacking looks for it without copying; archive and
  // work folder sit in the same folder tree.
  fs::create_hard_link(payload.archive, work / "install.zip");
  std::string output;
  double seconds = Run({Self(), "--extract", work.string() + "/"}, work, &output);
  // The child's only standard output is its peak in kB.
  if (peakKilobytes) *peakKilobytes = std::strtol(output.c_str(), nullptr, 10);
  return seconds;
}

// Each tool unpacks into an emptied folder that is also its working directory.
double RunTool(const std::vector<std::string>& command, const fs::path& out) {
  fs::remove_all(out);
  fs::create_directories(out);
  return Run(command, out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--extract") == 0) return Extract(argv[2]);
  const char* tmp = std::getenv("TMPDIR");
  fs::path folder = argc > 1 ? fs::path(argv[1]) : fs::path(tmp && *tmp ? tmp : "/tmp") / "kavro-bench";
  // Five rounds unless a second argument is given.
  int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
  fs::create_directories(folder);
  // Canonical makes the paths absolute, which they must be because each child runs in its own
  // working directory.
  folder = fs::canonical(folder);

  std::printf("payload 256 MB (made once, then reused)\n");
  std::fflush(stdout);
  Payload payload = MakePayload(folder, 256 * kMegabyte);
  std::printf("payload: %zu files, %.0f MB unpacked, %.0f MB zipped\n", payload.files,
              static_cast<double>(payload.bytes) / kMegabyte,
              static_cast<double>(fs::file_size(payload.archive)) / kMegabyte);
  std::vector<double> ours, unzip, bsdtar;
  // Overwritten each round, so the last round's peak is the one printed.
  long peak256 = 0;
  const fs::path out = folder / "out";
  // One untimed round brings the archive and the programs into the page cache.
  RunOurs(payload, folder / "ours", nullptr);
  RunTool({"unzip", "-o", "-qq", payload.archive.string()}, out);
  RunTool({"bsdtar", "-xf", payload.archive.string()}, out);
  for (int round = 0; round < rounds; ++round) {
    ours.push_back(RunOurs(payload, folder / "ours", &peak256));
    unzip.push_back(RunTool({"unzip", "-o", "-qq", payload.archive.string()}, out));
    bsdtar.push_back(RunTool({"bsdtar", "-xf", payload.archive.string()}, out));
    fs::remove_all(out);
    fs::remove_all(folder / "ours");
  }
  // Ours is compared with whichever tool has the lower median.
  double faster = std::min(Median(unzip), Median(bsdtar));
  std::printf("median of %d rounds: ours %.3f s, unzip -o -qq %.3f s, bsdtar -xf %.3f s\n", rounds, Median(ours),
              Median(unzip), Median(bsdtar));
  std::printf("ratio ours / unzip %.2f, ours / bsdtar %.2f, ours / faster of the two %.2f (goal <= 1.00)\n",
              Median(ours) / Median(unzip), Median(ours) / Median(bsdtar), Median(ours) / faster);
  std::printf("peak resident memory of our unpacking at 256 MB: %ld kB\n", peak256);
  std::fflush(stdout);

  std::printf("payload 1 GB (made once, then reused)\n");
  std::fflush(stdout);
  Payload large = MakePayload(folder, 1024 * kMegabyte);
  long peak1024 = 0;
  // The 1 GB payload is unpacked once; the line printed below holds its peak against the goal that
  // memory stays under 32 MB whatever the payload size.
  double seconds = RunOurs(large, folder / "ours", &peak1024);
  fs::remove_all(folder / "ours");
  std::printf("1 GB: ours %.3f s, peak resident memory %ld kB (goal < 32768 kB, flat)\n", seconds, peak1024);
  return 0;
}
