# SPDX-License-Identifier: MIT
# Builds the web page, trelvan.html, with Debian's clang and wasm-ld: the
# shared core as a WebAssembly module, inlined with the page's script and
# styles into one file that works offline. Needs the packages clang, lld,
# llvm-14 (its archiver indexes WebAssembly objects, which GNU ar cannot),
# wasi-libc and libc++-14-dev-wasm32 (for the C++ headers only: the module
# links no C library).
#
#   cmake -S . -B build-web --toolchain cmake/wasm32.cmake && cmake --build build-web
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR wasm32)
find_program(CMAKE_CXX_COMPILER NAMES clang++ clang++-14 REQUIRED)
set(CMAKE_CXX_COMPILER_TARGET wasm32-wasi)
find_program(CMAKE_AR NAMES llvm-ar llvm-ar-14 REQUIRED)
find_program(CMAKE_RANLIB NAMES llvm-ranlib llvm-ranlib-14 REQUIRED)
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

# The module lives as long as the page: static objects are never destroyed.
set(CMAKE_CXX_FLAGS_INIT
    "-ffreestanding -fno-exceptions -fno-rtti -fvisibility=hidden -fno-c++-static-destructors")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-nostdlib -Wl,--no-entry -Wl,--gc-sections -Wl,--strip-all")
