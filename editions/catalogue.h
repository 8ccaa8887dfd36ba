// The twelve host editions, fixed when the installer is built, and the
// per-edition state that the main window keeps.
#pragma once

#include <array>
#include <map>
#include <optional>

#include "platform/text.h"

constexpr int kEditionCount = 12;

using EditionKey = const char16_t*;

struct Edition {
  EditionKey key;             // support key, section name and record key
  const char16_t* checkBox;   // the check box's name on the main window
  const char16_t* caption;    // the text the check box shows
  int majorVersion;           // the number before the first "." of a registry subkey
  bool win64Only;             // withdrawn on 32-bit Windows
};

// In catalogue order; every walk over the editions follows it.
extern const std::array<Edition, kEditionCount> EditionCatalogue;

enum class RegistryView { k64Bit, k32Bit };
enum class FillRule { kSet, kSetIfEmpty };

struct HostFill {
  int edition;  // position in EditionCatalogue, from 0
  FillRule rule;
};

// Which edition's HostRoot a registry find of that major version in that view
// fills, and how; nullopt for a major version that belongs to no edition.
std::optional<HostFill> LookupEdition(int majorVersion, RegistryView view);

// Source path under PackageDir -> destination path under the InstallRoot.
using InstallPlan = std::map<Text, Text>;

using SupportFlags = std::array<bool, kEditionCount>;
using HostRoots = std::array<Text, kEditionCount>;
using InstallPlans = std::array<std::optional<InstallPlan>, kEditionCount>;
