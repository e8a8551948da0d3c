// SPDX-License-Identifier: MIT
// The host's console dialogue: the core's checklist and menu shown on
// standard output, keys read from standard input, then the conversion.
#ifndef TRELVAN_HOST_HOST_DIALOGUE_H_
#define TRELVAN_HOST_HOST_DIALOGUE_H_

#include <string>

#include "core/flow.h"

namespace host {

// Shows the checklist, takes any key, asks for a format and runs `request`
// (the dialogue's conversion, or with its preview what would change) for
// it over 123.SET in `directory`. Returns the exit status; 123.SET is never
// opened before a format is chosen.
int runDialogue(const std::string& directory, core::Request request);

}  // namespace host

#endif  // TRELVAN_HOST_HOST_DIALOGUE_H_
