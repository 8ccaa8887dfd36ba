// Which editions the package supports, as its configuration says.
#pragma once

#include "editions/catalogue.h"
#include "platform/profile_file.h"

// One flag per edition in catalogue order: the edition's key in section "支持"
// read as an integer, nonzero meaning supported; a missing key reads false.
SupportFlags ReadSupportFlags(const ProfileFile& config);
