// SPDX-License-Identifier: MIT
// The search under the engine: the first position in an image at which a
// pattern lies wholly inside it. Several ways of searching give the same
// answer at different speeds; the engine uses the fastest this processor
// has, and tests and benchmarks can pick any way that is available. Where
// the compiler has no vector unit to use (a 16-bit x86 build), the lead-byte
// scan with memchr is the fastest: there memchr is a single string
// instruction, and the vector types would be emulated byte by byte.
#ifndef TRELVAN_ENGINE_SEARCH_H_
#define TRELVAN_ENGINE_SEARCH_H_

#include <cstddef>
#include <cstdint>

namespace engine::search {

enum class Way {
  Bytes,   // position by position, lead byte first
  Memchr,  // memchr to the next lead byte, then the full compare there
  Vector,  // sixteen positions at a time, in the compiler's vector types
  Sse2,    // x86-64 only
  Avx2,    // x86-64 processors that have AVX2
};

bool available(Way way);
Way best();

// The lowest position p with p + length <= size of an image of kImageSize
// bytes at which `pattern` occurs, or kNotFound.
std::int32_t findWith(Way way, const std::uint8_t* image, const std::uint8_t* pattern,
                      std::size_t length);

}  // namespace engine::search

#endif  // TRELVAN_ENGINE_SEARCH_H_
