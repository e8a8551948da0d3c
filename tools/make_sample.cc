// SPDX-License-Identifier: MIT
// Writes a sample 123.SET: each place of the 80-column IBM Enhanced drivers
// once, among filler bytes or among bytes like those of driver code. For
// demonstrations, benchmarks and trying trelvan without LOTUS 123.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "samples/images.h"

namespace {

// Printed with fputs or through "%s", not as a format itself. The size is written by hand, while
// main() writes as many bytes as the image has.
constexpr char kUsage[] =
    "Usage: trelvan_make_sample [--realistic] [--] FILE\n"
    "Write a sample 123.SET, 32,768 bytes that hold each place of LOTUS 123's\n"
    "80-column IBM Enhanced drivers that trelvan converts, to FILE.\n"
    "\n"
    "  --realistic  put the places among bytes like those of 8086 driver code\n"
    "               (the default is letters, which never start a place)\n"
    "  -h, --help   show this help and exit\n"
    "\n"
    "FILE must not exist yet: an existing file is never overwritten. A FILE that\n"
    "starts with '-' must come after '--'.\n";

}  // namespace

// Exits with 0 when the file is written or help shown, 2 for wrong arguments and 1 when output
// fails.
int main(int argc, char** argv) {
  bool realistic = false;
  const char* name = nullptr;
  bool options = true;  // until "--"
  for (int i = 1; i < argc; ++i) {
    // Only the first "--" is taken so; a second one is a FILE of that name.
    if (options && std::strcmp(argv[i], "--") == 0) {
      options = false;
      continue;
    }
    if (!options) {
      if (name != nullptr) {
        std::fprintf(stderr, "trelvan_make_sample: unexpected argument '%s'\n%s", argv[i], kUsage);
        return 2;
      }
      name = argv[i];
      continue;
    }
    // Acts as soon as it is met, so arguments after it are not checked.
    if (std::strcmp(argv[i], "-h") == 0 || std::strcmp(argv[i], "--help") == 0) {
      std::fputs(kUsage, stdout);
      return std::fflush(stdout) == 0 ? 0 : 1;
    }
    if (std::strcmp(argv[i], "--realistic") == 0) {
      realistic = true;
    } else if (argv[i][0] == '-' || name != nullptr) {
      // A lone "-" is refused here as well, and so is a second FILE.
      std::fprintf(stderr, "trelvan_make_sample: unexpected argument '%s'\n%s", argv[i], kUsage);
      return 2;
    } else {
      name = argv[i];
    }
  }
  if (name == nullptr) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  const auto image = realistic ? samples::realisticImage() : samples::sampleImage();
  // "x": fail rather than overwrite.
  std::FILE* out = std::fopen(name, "wbx");
  if (out == nullptr) {
    std::fprintf(stderr, "trelvan_make_sample: %s: %s\n", name,
                 errno == EEXIST ? "exists already; not overwritten" : std::strerror(errno));
    return 1;
  }
  // Buffered bytes may fail only when fclose() writes them out, so the file counts as written only
  // after both succeed. fclose() comes first in the condition so that it runs even after a short
  // write.
  const bool written = std::fwrite(image.data(), 1, image.size(), out) == image.size();
  if (std::fclose(out) != 0 || !written) {
    std::fprintf(stderr, "trelvan_make_sample: %s: %s\n", name, std::strerror(errno));
    // "x" made this file new, so removing it loses nothing older, and a second try is not refused
    // because of a partial file.
    std::remove(name);
    return 1;
  }
  return 0;
}
