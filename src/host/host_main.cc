// SPDX-License-Identifier: MIT
#include <string>
#include <vector>

#include "core/status.h"
#include "host/command_line.h"
#include "host/platform/process.h"

namespace {

int run(int argc, char** argv) {
  platform::prepareProcess();
  host::Options options;
  const int status =
      host::parseOptions(argc, argv, options) ? host::runOptions(options) : core::kExitUsage;
  platform::finishProcess();
  return status;
}

}  // namespace

#ifdef _WIN32
#include "host/platform/text-win32.h"

// Windows hands a program its command line in UTF-16, and narrows it to the
// ANSI code page for main(), which turns every character that page lacks
// into '?'. Here it is taken wide and given to the rest as UTF-8.
int wmain(int argc, wchar_t** argv) {
  std::vector<std::string> args;
  for (int i = 0; i < argc; ++i) args.push_back(platform::utf8Of(argv[i]));
  std::vector<char*> pointers;
  for (std::string& arg : args) pointers.push_back(arg.data());
  pointers.push_back(nullptr);
  return run(argc, pointers.data());
}
#else
int main(int argc, char** argv) {
  return run(argc, argv);
}
#endif
