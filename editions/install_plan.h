// One edition's install plan, built from its section of the package configuration.
#pragma once

#include <optional>

#include "editions/catalogue.h"
#include "platform/profile_file.h"

// The host's ConfigDir less its last six units (the "Config" folder name),
// whatever they are, after one trailing backslash is dropped; a shorter text is
// used whole.
Text InstallRootOf(const Text& hostRoot);

// Without a host root, or with one whose install root is not a full path, the
// edition loses its support flag and gets no plan.
// Otherwise an empty plan is stored at once and each entry "source;destination"
// of the edition's section is added to it in file order, so that the entries read
// before a failure stay in the plan. Raises "Duplicates not allowed" for a source
// named twice, and an error naming the section, key and value of an entry that
// lacks a source or destination, or whose paths are rooted, have a drive or
// climb with "..".
void BuildInstallPlan(const ProfileFile& config, const Text& packageDir, EditionKey key, const Text& hostRoot,
                      bool& supportFlag, std::optional<InstallPlan>& plan);
