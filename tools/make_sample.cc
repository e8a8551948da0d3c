// Writes a sample 123.SET that holds each place of the 80-column IBM
// Enhanced drivers once among driver-like bytes, for demonstrations.
#include <cstdio>

#include "images.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
    return 2;
  }
  const auto image = testing_images::sampleImage();
  std::FILE* out = std::fopen(argv[1], "wb");
  if (out == nullptr || std::fwrite(image.data(), 1, image.size(), out) != image.size() ||
      std::fclose(out) != 0) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
