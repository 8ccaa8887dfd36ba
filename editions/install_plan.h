// One edition's install plan, built from its section of the package configuration.
#pragma once

#include <optional>

#include "editions/catalogue.h"
#include "platform/profile_file.h"

// The host's ConfigDir less its last six units (the "Config" folder name),
// whatever they are, after one trailing backslash is dropped; a shorter text is
// used whole.
Text InstallRootOf(const Text& hostRoot);

// The edition's plan from its section of the package configuration: each
// entry "source;destination" in file order. Without a host root, or with one
// whose install root is not a full path, there is no plan (nullopt), and the
// caller withdraws the edition's support. Raises "Duplicates not allowed" for
// a source named twice, and an error naming the section, key and value of an
// entry that lacks a source or destination, or whose paths are rooted, have a
// drive or climb with "..".
std::optional<InstallPlan> BuildInstallPlan(const ProfileFile& config, const Text& packageDir, EditionKey key,
                                            const Text& hostRoot);
