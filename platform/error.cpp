/*
 * Fills the first "%s" of a pattern; a pattern without one comes back unchanged.
 */
#include "platform/error.h"

Text Format(TextView pattern, TextView argument) {
  Text out(pattern);
  size_t at = out.find(u"%s");
  if (at != Text::npos) out.replace(at, 2, argument);
  return out;
}
