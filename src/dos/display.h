// SPDX-License-Identifier: MIT
// TRELVAN /T: which 132-column text modes this display shows, measured
// from the VGA's registers after the video BIOS sets each one.
#ifndef TRELVAN_DOS_DISPLAY_H_
#define TRELVAN_DOS_DISPLAY_H_

#include "core/sink.h"

namespace dos {

// Asks the BIOS for each mode from 14h to 7Fh in turn and reads back what
// it set and what the VGA draws; then puts the screen back as it was (the
// mode, its scan lines, its font and so its rows) and renders the core's
// report into `out`.
void testDisplay(core::Sink& out);

}  // namespace dos

#endif  // TRELVAN_DOS_DISPLAY_H_
