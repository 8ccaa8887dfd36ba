/*
 * Creates a uniquely named folder under the system temporary directory and deletes it, with
 * everything in it, on destruction.
 */
#include "tests/support/temp_folder.h"

#include <atomic>
#include <filesystem>
#include <random>
#include <string>

#include "tests/support/machine.h"

namespace fs = std::filesystem;

TempFolder::TempFolder() {
  static std::atomic<int> counter{0};
  static const unsigned run = std::random_device{}();
  fs::path base = fs::temp_directory_path();
  for (;;) {
    // The name joins a random number fixed for the run with a counter shared by all instances. A
    // name that is already taken is skipped by trying the next counter value.
    fs::path candidate = base / ("kavro-test-" + std::to_string(run) + "-" + std::to_string(counter++));
    std::error_code error;
    if (fs::create_directory(candidate, error)) {
      path_ = TextPath(candidate) + u"\\";
      return;
    }
  }
}

TempFolder::~TempFolder() {
  std::error_code error;
  // Read-only entries would stop the removal on Windows.
  for (auto it = fs::recursive_directory_iterator(FsPath(path_), error); !error && it != fs::end(it); it.increment(error)) {
    // Links are skipped so that permissions outside the folder, on link targets, are not changed.
    if (!it->is_symlink()) fs::permissions(it->path(), fs::perms::owner_write, fs::perm_options::add, error);
  }
  fs::remove_all(FsPath(path_), error);
}
