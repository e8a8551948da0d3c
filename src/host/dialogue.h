// SPDX-License-Identifier: MIT
// The interactive dialogue: the checklist, the format menu and the
// conversion that follows.
#ifndef TRELVAN_HOST_DIALOGUE_H_
#define TRELVAN_HOST_DIALOGUE_H_

#include <string>

namespace host {

// Shows the checklist, takes any key, asks for a format and converts 123.SET
// in `directory` (or, with dryRun, reports what would change). Returns the
// exit status; 123.SET is never opened before a format is chosen.
int runInstaller(const std::string& directory, bool dryRun);

// Shows the menu until a key "1" to "6" arrives and returns its format; 0
// when the input ended or failed first.
int askScreenFormat();

}  // namespace host

#endif  // TRELVAN_HOST_DIALOGUE_H_
