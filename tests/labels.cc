// SPDX-License-Identifier: MIT
#include "labels.h"

#include <map>
#include <string>
#include <vector>

namespace testing_labels {
namespace {

// The tests of each label. Filled before main, as the tests are declared.
std::map<std::string, std::vector<std::string>>& labelled() {
  static std::map<std::string, std::vector<std::string>> tests;
  return tests;
}

}  // namespace

bool give(const char* test, const char* label) {
  labelled()[label].push_back(test);
  return true;
}

std::string namesFor(const std::string& filter) {
  const bool others = filter.rfind("-label:", 0) == 0;
  if (!others && filter.rfind("label:", 0) != 0) return filter;
  const std::string label = filter.substr(filter.find(':') + 1);
  std::string names;
  for (const std::string& test : labelled()[label]) names += (names.empty() ? "" : ":") + test;
  // No test carries it: none, or all.
  if (names.empty()) return others ? "*" : "-*";
  return others ? "-" + names : names;
}

}  // namespace testing_labels
