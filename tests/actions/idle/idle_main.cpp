// A stand-in for a running host: it does nothing for a bounded time, so that a
// test that loses track of it leaves nothing running for long.
#include <windows.h>

int main() {
  Sleep(60000);
  return 0;
}
