// Failures travel as exceptions that carry the text a person reads.
#pragma once

#include "platform/text.h"

struct Error {
  Text message;
};

[[noreturn]] inline void Raise(Text message) { throw Error{std::move(message)}; }

// Replaces the first "%s" of a message pattern, as the error texts are written.
Text Format(TextView pattern, TextView argument);
