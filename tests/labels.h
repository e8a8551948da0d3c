// SPDX-License-Identifier: MIT
// Which program a test of the programs runs against. A test declared with
// ALIKE_TEST is of what every program does alike: it carries the ctest
// label `wine`, and `ctest -L wine` runs it against the program that
// TRELVAN_TEST_PROGRAM names (the Windows one, under Wine). A TEST runs
// against this build's program alone.
#ifndef TRELVAN_TESTS_LABELS_H_
#define TRELVAN_TESTS_LABELS_H_

#include <gtest/gtest.h>

#include <string>

namespace testing_labels {

// Gives the test "Suite.Name" the label `label`; returns true.
bool give(const char* test, const char* label);

// A --gtest_filter value as the tests' main takes it: "label:L" for the
// tests that carry the label L, "-label:L" for all others. Gives the
// filter of their names, or `filter` itself when it names no label.
std::string namesFor(const std::string& filter);

}  // namespace testing_labels

#define ALIKE_TEST(suite, name)                               \
  [[maybe_unused]] static const bool suite##_##name##_alike = \
      testing_labels::give(#suite "." #name, "wine");         \
  TEST(suite, name)

#endif  // TRELVAN_TESTS_LABELS_H_
