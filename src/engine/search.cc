// SPDX-License-Identifier: MIT
#include "engine/search.h"

#include <bit>
#include <cstring>

#include "engine/patch.h"

#if defined(__x86_64__) && defined(__GNUC__)
// The intrinsic ways depend on GNU extensions too, the per-function target attribute and
// __builtin_cpu_supports, so the processor alone is not enough to enable them.
#define TRELVAN_X86_64 1
#include <immintrin.h>
#endif
// The compiler's vector types map onto real vector registers.
#if defined(__SSE2__) || defined(__ARM_NEON) || defined(__ALTIVEC__)
#define TRELVAN_VECTORS 1
#endif

namespace engine::search {
namespace {

// Every way below tests a block of positions at once for the pattern's first
// and last bytes; the few positions that have both are compared in full, in
// increasing order, and the positions after the last whole block byte by
// byte. `next` says where the byte-by-byte search goes on.

#if defined(TRELVAN_VECTORS) || defined(TRELVAN_X86_64)
// The first position from `p` that `hits` marks (one bit a position, lowest
// first) where the whole pattern matches, or kNotFound.
[[gnu::noinline]] std::int32_t firstOfCandidates(const std::uint8_t* data, std::size_t p,
                                                 std::uint64_t hits, const std::uint8_t* pattern,
                                                 std::size_t length) {
  // Clearing the lowest set bit each time visits the candidates in increasing order, so the first
  // full match is also the lowest. For hits of binary 10100 the positions tried are p + 2 and then
  // p + 4.
  for (; hits != 0; hits &= hits - 1) {
    const std::size_t at = p + static_cast<std::size_t>(std::countr_zero(hits));
    if (windowMatches(ConstImage(data, kImageSize), at, pattern, length)) {
      return static_cast<std::int32_t>(at);
    }
  }
  return kNotFound;
}
#endif

// Searches positions p up to but not including `positions`. It serves both as a whole search, from
// 0, and as the tail after a block scan, where the caller has already ruled out everything before
// p.
std::int32_t bytewise(const std::uint8_t* data, std::size_t p, std::size_t positions,
                      const std::uint8_t* pattern, std::size_t length) {
  for (; p < positions; ++p) {
    if (data[p] == pattern[0] && windowMatches(ConstImage(data, kImageSize), p, pattern, length)) {
      return static_cast<std::int32_t>(p);
    }
  }
  return kNotFound;
}

std::int32_t leadScan(const std::uint8_t* data, std::size_t positions, const std::uint8_t* pattern,
                      std::size_t length) {
  const std::uint8_t* p = data;
  // The end bounds the starting positions, not the image: a lead byte in the last length - 1 bytes
  // is left out, since a pattern starting there would not fit and the compare would read past the
  // image.
  const std::uint8_t* const end = data + positions;
  while (p < end) {
    const void* lead = std::memchr(p, pattern[0], static_cast<std::size_t>(end - p));
    if (lead == nullptr) break;
    const std::size_t at = static_cast<std::size_t>(static_cast<const std::uint8_t*>(lead) - data);
    if (windowMatches(ConstImage(data, kImageSize), at, pattern, length)) {
      return static_cast<std::int32_t>(at);
    }
    // Goes on one byte after the failed lead, not a whole pattern further, because the real match
    // may begin inside the window just rejected.
    p = data + at + 1;
  }
  return kNotFound;
}

#ifdef TRELVAN_VECTORS
// Comparing two of these gives FFh in each lane that is equal and 00h in the others, which the
// scan below relies on when it combines and packs the results.
typedef std::uint8_t Lanes __attribute__((vector_size(16)));

// Two blocks of sixteen in the compiler's own vector types, for any target.
std::int32_t vectorScan(const std::uint8_t* data, std::size_t positions,
                        const std::uint8_t* pattern, std::size_t length, std::size_t& next) {
  // The pattern must have at least one byte, or this wraps round.
  const std::size_t last = length - 1;
  Lanes first, final;
  for (std::size_t i = 0; i < sizeof(Lanes); ++i) {
    first[i] = pattern[0];
    final[i] = pattern[last];
  }
  // Lane i is nonzero when position at + i has the pattern's first byte and the byte `last`
  // further on is its last. The loads go through memcpy because neither address need be aligned.
  auto marks = [&](std::size_t at) {
    Lanes a, b;
    std::memcpy(&a, data + at, sizeof a);
    std::memcpy(&b, data + at + last, sizeof b);
    return Lanes((a == first) & (b == final));
  };
  std::size_t p = 0;
  // The bound is on starting positions, and it also keeps the second load inside the image: the
  // highest byte read is p + 31 + last, which is at most kImageSize - 1. For 16 bytes there are
  // 32753 positions, so the blocks end at 32736 and 17 positions are left for the tail.
  for (; p + 32 <= positions; p += 32) {
    const Lanes low = marks(p);
    const Lanes high = marks(p + 16);
    std::uint64_t words[4];
    std::memcpy(words, &low, 16);
    std::memcpy(words + 2, &high, 16);
    // Most blocks have no candidate, so they are dismissed as four words before the slower
    // lane-by-lane packing.
    if ((words[0] | words[1] | words[2] | words[3]) == 0) continue;
    std::uint64_t hits = 0;
    // Packs one bit from each lane, the low block into bits 0 to 15 and the high block into 16 to
    // 31. Lane 5 of the high block becomes bit 21 and so stands for position p + 21.
    for (std::size_t i = 0; i < 16; ++i) {
      hits |= static_cast<std::uint64_t>(low[i] & 1) << i;
      hits |= static_cast<std::uint64_t>(high[i] & 1) << (i + 16);
    }
    const std::int32_t at = firstOfCandidates(data, p, hits, pattern, length);
    if (at != kNotFound) return at;
  }
  // Set only when no block held a match; the caller uses it only in that case.
  next = p;
  return kNotFound;
}
#endif

#ifdef TRELVAN_X86_64
// SSE2 belongs to the base x86-64 instruction set, so this needs neither a target attribute nor a
// check of the processor. The movemask puts byte i's result in bit i, the order firstOfCandidates
// expects.
std::int32_t sse2Scan(const std::uint8_t* data, std::size_t positions, const std::uint8_t* pattern,
                      std::size_t length, std::size_t& next) {
  const std::size_t last = length - 1;
  const __m128i first = _mm_set1_epi8(static_cast<char>(pattern[0]));
  const __m128i final = _mm_set1_epi8(static_cast<char>(pattern[last]));
  auto marks = [&](std::size_t at) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at + last));
    return static_cast<std::uint32_t>(
        _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, final))));
  };
  std::size_t p = 0;
  for (; p + 32 <= positions; p += 32) {
    const std::uint64_t hits = marks(p) | (static_cast<std::uint64_t>(marks(p + 16)) << 16);
    if (hits == 0) continue;
    const std::int32_t at = firstOfCandidates(data, p, hits, pattern, length);
    if (at != kNotFound) return at;
  }
  next = p;
  return kNotFound;
}

// The attribute lets the compiler use AVX2 in this function alone, whatever the build's flags.
// Calling it on a processor without AVX2 would fault, so callers must have had true from
// available(Way::Avx2).
[[gnu::target("avx2")]] std::int32_t avx2Scan(const std::uint8_t* data, std::size_t positions,
                                              const std::uint8_t* pattern, std::size_t length,
                                              std::size_t& next) {
  const std::size_t last = length - 1;
  const __m256i first = _mm256_set1_epi8(static_cast<char>(pattern[0]));
  const __m256i final = _mm256_set1_epi8(static_cast<char>(pattern[last]));
  std::size_t p = 0;
  for (; p + 64 <= positions; p += 64) {
    const auto* at = reinterpret_cast<const __m256i*>(data + p);
    const auto* atLast = reinterpret_cast<const __m256i*>(data + p + last);
    const __m256i low = _mm256_and_si256(_mm256_cmpeq_epi8(_mm256_loadu_si256(at), first),
                                         _mm256_cmpeq_epi8(_mm256_loadu_si256(atLast), final));
    // at + 1 steps by a whole vector, so this half covers positions p + 32 to p + 63.
    const __m256i high = _mm256_and_si256(_mm256_cmpeq_epi8(_mm256_loadu_si256(at + 1), first),
                                          _mm256_cmpeq_epi8(_mm256_loadu_si256(atLast + 1), final));
    const __m256i any = _mm256_or_si256(low, high);
    if (_mm256_testz_si256(any, any)) continue;
    // The masks come back as signed ints. Without the casts to 32 bits unsigned, a hit in byte 31
    // of the low half would sign-extend and mark all 32 positions of the high half too.
    const std::uint64_t hits =
        static_cast<std::uint32_t>(_mm256_movemask_epi8(low)) |
        (static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(high))) << 32);
    const std::int32_t found = firstOfCandidates(data, p, hits, pattern, length);
    if (found != kNotFound) return found;
  }
  next = p;
  return kNotFound;
}
#endif

}  // namespace

// Depends on the build and, for AVX2, also on the processor it runs on. Ask before passing Avx2 to
// findWith, which does not check for itself.
bool available(Way way) {
  switch (way) {
    case Way::Bytes:
    case Way::Memchr:
      return true;
    case Way::Vector:
#ifdef TRELVAN_VECTORS
      // The lane-to-bit order assumes the lowest address in the lowest bits.
      return std::endian::native == std::endian::little;
#else
      return false;
#endif
#ifdef TRELVAN_X86_64
    case Way::Sse2:
      return true;
    case Way::Avx2:
      return __builtin_cpu_supports("avx2");
#else
    case Way::Sse2:
    case Way::Avx2:
      return false;
#endif
  }
  return false;
}

Way best() {
  // Worked out on the first call and kept, so the processor is asked once. Where the x86-64 ways
  // are built Sse2 is available, so Vector is chosen only on other targets.
  static const Way way = available(Way::Avx2)     ? Way::Avx2
                         : available(Way::Sse2)   ? Way::Sse2
                         : available(Way::Vector) ? Way::Vector
                                                  : Way::Memchr;
  return way;
}

std::int32_t findWith(Way way, const std::uint8_t* image, const std::uint8_t* pattern,
                      std::size_t length) {
  // The number of places where the pattern can start, which needs a length from 1 to kImageSize.
  // For 21 bytes it is 32748, so the last start is 32747 and that window ends on the image's last
  // byte.
  const std::size_t positions = kImageSize - length + 1;
  // Stays 0 for Bytes and for a way that this build leaves out, so the closing bytewise search
  // then covers the whole image and the answer is still right, only slower.
  std::size_t next = 0;
  std::int32_t at = kNotFound;
  switch (way) {
    case Way::Bytes:
      break;
    case Way::Memchr:
      // leadScan goes through all the positions itself, so it needs no tail search.
      return leadScan(image, positions, pattern, length);
    case Way::Vector:
#ifdef TRELVAN_VECTORS
      at = vectorScan(image, positions, pattern, length, next);
#endif
      break;
#ifdef TRELVAN_X86_64
    case Way::Sse2:
      at = sse2Scan(image, positions, pattern, length, next);
      break;
    case Way::Avx2:
      at = avx2Scan(image, positions, pattern, length, next);
      break;
#else
    case Way::Sse2:
    case Way::Avx2:
      break;
#endif
  }
  // A match from the blocks lies below any in the tail, so the tail is searched only when they had
  // none.
  return at != kNotFound ? at : bytewise(image, next, positions, pattern, length);
}

}  // namespace engine::search
