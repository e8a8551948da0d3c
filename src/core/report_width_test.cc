// SPDX-License-Identifier: MIT
// The reports laid out for a box narrower than a screen: the page's, at
// the width of a phone.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "core/report.h"
#include "samples/images.h"
#include "text/string_sink.h"

namespace {

using samples::Bytes;
using text::rendered;

engine::ConstImage view(const Bytes& image) {
  return engine::ConstImage(image.data(), engine::kImageSize);
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::vector<std::string> wordsOf(const std::string& text) {
  std::vector<std::string> words;
  std::istringstream in(text);
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// The reports at `width` columns, the programs' width again after them.
class Columns {
 public:
  explicit Columns(std::size_t width) { core::reportColumns = width; }
  ~Columns() { core::reportColumns = core::kLineWidth; }
};

std::string check(std::size_t width) {
  core::CheckFacts facts;
  facts.survey = engine::surveyImage(view(samples::sampleImage()));
  const Columns columns(width);
  return rendered([&](core::Sink& out) { core::checkReport(out, "123.SET", facts); });
}

std::string preview(std::size_t width) {
  Bytes image = samples::sampleImage();
  const engine::PatchReport report =
      engine::applyPatchSet(engine::Image(image.data(), engine::kImageSize), 2);
  const Columns columns(width);
  return rendered([&](core::Sink& out) {
    core::changeReport(out, "123.SET", core::Change::Convert, engine::Fit{0x22, 44}, view(image),
                       report, false);
  });
}

// Narrower than a screen, each line fits and every word is still there,
// whole and in its order; the bytes of a place only go to more rows.
TEST(ReportWidth, NarrowReportsFitAndKeepEveryWord) {
  for (const std::size_t width : {20u, 34u, 48u, 60u}) {
    SCOPED_TRACE(width);
    const std::string narrow = check(width);
    for (const std::string& line : linesOf(narrow)) EXPECT_LE(line.size(), width) << line;
    EXPECT_EQ(wordsOf(narrow), wordsOf(check(core::kLineWidth)));
    const std::string rows = preview(width);
    for (const std::string& line : linesOf(rows)) EXPECT_LE(line.size(), width) << line;
    // Each row of new bytes starts with its arrow.
    const auto bytesOf = [](const std::string& text) {
      std::vector<std::string> words = wordsOf(text);
      words.erase(std::remove(words.begin(), words.end(), "->"), words.end());
      std::sort(words.begin(), words.end());
      return words;
    };
    EXPECT_EQ(bytesOf(rows), bytesOf(preview(core::kLineWidth)));
  }
}

// Where a state does not fit beside its place's name, it goes under it,
// never cut; at a screen's width the report is the programs'.
TEST(ReportWidth, AStateGoesUnderItsPlaceWhereItDoesNotFitBeside) {
  EXPECT_NE(check(34).find(" 1 screen-size record\n   80-column form at 0x00400\n"),
            std::string::npos)
      << check(34);
  EXPECT_NE(check(core::kLineWidth).find(" 1 screen-size record           80-column form at"),
            std::string::npos);
  // A place's bytes in rows of as many as fit, each with its marks.
  const std::string rows = preview(34);
  EXPECT_NE(rows.find("      C6 02 2E 8B 04 2E A3 40 00\n"
                      "   -> C6 02 B8 84 00 2E A3 40 00\n"
                      "            ^^ ^^ ^^\n"
                      "      83 C6 02 2E 8B 04 2E A3 42\n"),
            std::string::npos)
      << rows;
}

}  // namespace
