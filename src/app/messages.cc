/*
 * Builds each diagnostic as one string, newline included, and passes it on in a single call.
 */
#include "app/messages.h"

#include "platform/console.h"

namespace app {

void complain(const std::string& subject, const std::string& reason) {
  std::string line = kProgramName;
  line += ": ";
  if (!subject.empty()) line += subject + ": ";
  line += reason;
  line += '\n';
  platform::writeError(line);
}

}  // namespace app
