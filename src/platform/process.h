// Process-wide settings that the rest of the program relies on.
#ifndef TRELVAN_PLATFORM_PROCESS_H_
#define TRELVAN_PLATFORM_PROCESS_H_

namespace platform {

// Makes a closed output pipe and an exceeded file-size limit come back as
// errors from the write that meets them instead of ending the program, and
// puts /dev/null in place of a standard stream that is closed.
void prepareProcess();

}  // namespace platform

#endif  // TRELVAN_PLATFORM_PROCESS_H_
