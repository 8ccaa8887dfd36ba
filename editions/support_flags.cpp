/*
 * Reads each catalogue edition's support flag, false when absent, into one array.
 */
#include "editions/support_flags.h"

SupportFlags ReadSupportFlags(const ProfileFile& config) {
  SupportFlags flags{};
  for (int i = 0; i < kEditionCount; ++i) flags[i] = config.ReadBool(u"支持", EditionCatalogue[i].key, false);
  return flags;
}
