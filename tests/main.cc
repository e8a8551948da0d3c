// SPDX-License-Identifier: MIT
// The main of the tests of the programs: GoogleTest's, but that a filter
// "label:L" or "-label:L" stands for the tests that carry the label L, or
// for all others. ctest's discovery lists the tests of each label so.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "labels.h"

int main(int argc, char** argv) {
  const std::string flag = "--gtest_filter=";
  std::vector<std::string> args(argv, argv + argc);
  std::vector<char*> pointers;
  for (std::string& arg : args) {
    if (arg.rfind(flag, 0) == 0) arg = flag + testing_labels::namesFor(arg.substr(flag.size()));
    pointers.push_back(arg.data());
  }
  pointers.push_back(nullptr);
  int count = argc;
  testing::InitGoogleTest(&count, pointers.data());
  return RUN_ALL_TESTS();
}
