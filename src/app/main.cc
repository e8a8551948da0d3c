// SPDX-License-Identifier: MIT
#include "app/options.h"
#include "core/status.h"
#include "platform/process.h"

int main(int argc, char** argv) {
  platform::prepareProcess();
  app::Options options;
  if (!app::parseOptions(argc, argv, options)) return core::kExitUsage;
  return app::runOptions(options);
}
