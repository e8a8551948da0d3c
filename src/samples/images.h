// SPDX-License-Identifier: MIT
// Sample 123.SET contents for tests: driver-like bytes with the places of
// the installed 80-column drivers put where a test wants them.
#ifndef TRELVAN_SAMPLES_IMAGES_H_
#define TRELVAN_SAMPLES_IMAGES_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace samples {

using Bytes = std::vector<std::uint8_t>;

// Parses "80 26 50" into bytes.
Bytes hexBytes(const std::string& text);

// The 80-column pattern of slot k (1 to 11), written out as it stands in the
// installed drivers.
Bytes pattern(int slot);

// Where sampleImage puts slot k's pattern.
std::size_t placeOf(int slot);

// `size` bytes of filler that never form a pattern, with slots 1 to 10 each
// placed once (slot 5 followed by a byte other than 07h).
Bytes sampleImage(std::size_t size = 32768);

// Each place once, as sampleImage puts them, among bytes like those of 8086
// driver code: lead bytes turn up about as often as in real code and often
// start a partial match. Holds no byte 5Ah.
Bytes realisticImage();

// Filler only.
Bytes filler(std::size_t size, std::uint32_t seed = 1);

// The sample as file content, `length` bytes long: cut short, or followed
// by filler text.
std::string sampleFile(std::size_t length = 32768);
// `content` (at least 32,768 bytes) with its first 32,768 bytes converted.
std::string convertedFile(std::string content, int format);

// The engine as first written, for comparisons: for each slot, each position
// in turn, the lead byte, then the pattern byte by byte.
void plainApplyPatchSet(std::uint8_t* image, int format);

}  // namespace samples

#endif  // TRELVAN_SAMPLES_IMAGES_H_
