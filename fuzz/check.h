// A broken invariant names its file, line and rule before the fuzzer stops,
// so that a crash file says what it found.
#pragma once

#include <cstdio>
#include <cstdlib>

[[noreturn]] inline void FailCheck(const char* file, int line, const char* rule) {
  std::fprintf(stderr, "%s:%d: %s\n", file, line, rule);
  std::abort();
}

#define Check(rule) ((rule) ? void() : FailCheck(__FILE__, __LINE__, #rule))
