// A package archive, on its own (package.zip) or inside an installer
// (Setup.exe), read with the installer's own reader and name rules.
#pragma once

#include <memory>
#include <vector>

#include "package/zip_reader.h"
#include "tools/kavro-pack/package_view.h"
#include "tools/kavro-pack/pe_image.h"

class PackageArchive {
 public:
  // Raises an Error naming the file when it cannot be read, is an
  // executable without a package, or its archive is damaged.
  explicit PackageArchive(const fs::path& path);
  ~PackageArchive();

  bool IsInstaller() const { return installer_; }
  const std::vector<Resource>& Resources() const { return resources_; }
  ZipReader& Reader() { return *reader_; }
  const Text& Label() const { return label_; }

  // The entries as package files, with install.ini read, and every name the
  // installer would refuse as an error: the installer would then unpack nothing.
  PackageView View();

 private:
  class Window;

  Text label_;
  bool installer_ = false;
  std::unique_ptr<ReadableFile> file_;
  std::unique_ptr<Window> window_;
  std::vector<Resource> resources_;
  std::unique_ptr<ZipReader> reader_;
};

// True when the file starts like a Windows executable.
bool LooksLikeExecutable(const fs::path& path);
