/*
 * Ignores two signals so that failed writes return errors instead.
 */
#include <signal.h>

#include "platform/process.h"

namespace platform {

void prepareProcess() {
  signal(SIGPIPE, SIG_IGN);
  signal(SIGXFSZ, SIG_IGN);
}

}  // namespace platform
