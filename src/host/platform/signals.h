// SPDX-License-Identifier: MIT
// Every signal the program handles, handled here and nowhere else.
//
// Signals that were ignored when the program started stay ignored: it never
// catches them, so Ctrl-C from a caller that ignores it does nothing. Each
// disposition it replaces is put back exactly as it was.
#ifndef TRELVAN_HOST_PLATFORM_SIGNALS_H_
#define TRELVAN_HOST_PLATFORM_SIGNALS_H_

namespace platform {

// At start: a closed output pipe and an exceeded file-size limit come back
// as errors from the write that meets them, not as the end of the program.
void prepareSignals();

// While the terminal is in key mode: `leave` runs before the program ends or
// stops on a signal (from a handler, so it must be async-signal-safe), and
// `resume` after a stopped program continues. The program then ends, or
// stops, by the signal's own default action.
void catchSignals(void (*leave)(), void (*resume)());
// Puts back what catchSignals replaced.
void releaseSignals();

// Holds back the signals that would end the program (interrupt, quit,
// hang-up, terminate) until releaseTermination(); one that arrives in
// between takes effect on release. Holds nest.
void holdTermination();
void releaseTermination();

// Ctrl-C read as a key (the Windows console): ends the program as the
// console's break does.
[[noreturn]] void endByInterrupt();

// After a write into a pipe whose reader has gone: when the program started
// with that signal at its default, ends it quietly by the signal, as a
// program that never ignored it would end; otherwise returns.
void endIfPipeClosed();

}  // namespace platform

#endif  // TRELVAN_HOST_PLATFORM_SIGNALS_H_
