# SPDX-License-Identifier: MIT
# Builds TRELVAN.EXE, the MS-DOS program, with the system's g++: 16-bit x86
# code for a 386 or later, in one 64 KB segment (the tiny model), linked by
# GNU ld into a flat MZ executable. Needs g++-multilib for the 32-bit headers.
#
#   cmake -S . -B build-dos --toolchain cmake/dos-i386.cmake && cmake --build build-dos
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR i386)
set(CMAKE_CXX_COMPILER g++)
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

# -march=i386 keeps out cmov and the like, which a 386 does not have; the
# rest leaves nothing that needs a C++ runtime.
set(CMAKE_CXX_FLAGS_INIT
    "-m16 -march=i386 -ffreestanding -fno-exceptions -fno-rtti -fno-asynchronous-unwind-tables \
-fno-threadsafe-statics -fno-use-cxa-atexit -fno-pic -fno-pie -fno-stack-protector \
-fno-tree-loop-distribute-patterns -mpreferred-stack-boundary=2 -mregparm=3 -ffunction-sections -fdata-sections")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-m16 -nostdlib -static -no-pie -Wl,-m,elf_i386 -Wl,--gc-sections")
