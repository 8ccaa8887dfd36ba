// kavro-pack: packages a plug-in into a ready installer.
#include "tools/kavro-pack/commands.h"

#ifdef _WIN32
// On Windows wchar_t holds UTF-16, so each argument after the program name is taken as it stands.
int wmain(int argc, wchar_t** argv) {
  std::vector<Text> arguments;
  for (int i = 1; i < argc; ++i) arguments.emplace_back(reinterpret_cast<const char16_t*>(argv[i]));
  return RunKavroPack(arguments);
}
#else
// Elsewhere each argument is read as UTF-8.
int main(int argc, char** argv) {
  std::vector<Text> arguments;
  for (int i = 1; i < argc; ++i) arguments.push_back(FromUtf8(argv[i]));
  return RunKavroPack(arguments);
}
#endif
