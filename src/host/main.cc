// SPDX-License-Identifier: MIT
#include "core/status.h"
#include "host/command_line.h"
#include "host/platform/process.h"

int main(int argc, char** argv) {
  platform::prepareProcess();
  host::Options options;
  const int status =
      host::parseOptions(argc, argv, options) ? host::runOptions(options) : core::kExitUsage;
  platform::finishProcess();
  return status;
}
