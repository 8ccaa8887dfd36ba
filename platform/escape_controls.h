// Names and paths that come from outside (the package, the registry, the
// record) may hold control characters; shown raw they can break a message's
// lines or hide part of a name.
#pragma once

#include "platform/text.h"

// The text with each control character (U+0000 to U+001F, U+007F to U+009F)
// written as "\x" and two hexadecimal digits; everything else as it stands.
Text EscapeControls(TextView text);
