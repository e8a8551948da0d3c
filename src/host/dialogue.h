// SPDX-License-Identifier: MIT
// The host's console dialogue: the core's checklist and menu shown on
// standard output, keys read from standard input, then the conversion.
#ifndef TRELVAN_HOST_DIALOGUE_H_
#define TRELVAN_HOST_DIALOGUE_H_

#include <string>

namespace host {

// Shows the checklist, takes any key, asks for a format and converts 123.SET
// in `directory` (or, with `preview`, reports what would change). Returns
// the exit status; 123.SET is never opened before a format is chosen.
int runDialogue(const std::string& directory, bool preview);

}  // namespace host

#endif  // TRELVAN_HOST_DIALOGUE_H_
