// SPDX-License-Identifier: MIT
#include "app/options.h"
#include "core/status.h"
#include "platform/process.h"

int main(int argc, char** argv) {
  platform::prepareProcess();
  app::Options options;
  // The status is kept so that finishProcess runs after bad arguments as well as after a normal
  // run.
  const int status =
      app::parseOptions(argc, argv, options) ? app::runOptions(options) : core::kExitUsage;
  platform::finishProcess();
  return status;
}
