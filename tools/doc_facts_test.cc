// SPDX-License-Identifier: MIT
#include "doc_facts.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#ifndef TRELVAN_SOURCE_DIR
#define TRELVAN_SOURCE_DIR "."
#endif

namespace docs {
namespace {

std::string readText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// No document drifts from the table: each carries its parts as the table
// renders them now.
TEST(DisplayDocs, EachDocumentCarriesTheTableAsItIsNow) {
  for (const Part& part : parts()) {
    SCOPED_TRACE(part.file + ", " + part.name);
    const std::string document = readText(std::string(TRELVAN_SOURCE_DIR) + "/" + part.file);
    ASSERT_FALSE(document.empty());
    EXPECT_EQ(carried(document, part), part.text)
        << (part.begin.empty() ? "paste in the output of: build/trelvan_doc_facts " + part.name
                               : std::string("run: build/trelvan_doc_facts --update ."));
  }
}

// The advice is not written again by hand beside the parts: outside them,
// none of these files names a machine type to set.
TEST(DisplayDocs, NoFileWritesTheAdviceByHand) {
  for (const char* file :
       {"doc/trelvan.1", "doc/README-linux.txt", "doc/README-windows.txt", "src/web/page.html",
        "src/web/page.js", "src/host/command_line.cc", "src/dos/dos_main.cc"}) {
    std::string text = readText(std::string(TRELVAN_SOURCE_DIR) + "/" + file);
    ASSERT_FALSE(text.empty()) << file;
    for (Part part : parts()) {
      if (part.file != file) continue;
      if (part.begin.empty()) {
        const std::size_t at = text.find(part.text);
        if (at != std::string::npos) text.erase(at, part.text.size());
      } else {
        part.text = "";
        put(text, part);
      }
    }
    EXPECT_EQ(text.find("svga_"), std::string::npos) << file;
  }
}

// A part goes between its own markers, even where another's are the same
// comment further indented.
TEST(DisplayDocs, APartGoesBetweenItsOwnMarkers) {
  const Part inner{"inner", "", "    <!-- a -->", "    <!-- end -->", "new\n"};
  const Part outer{"outer", "", "<!-- a -->", "<!-- end -->", "other\n"};
  const std::string document =
      "<p>\n    <!-- a -->\n    old\n    <!-- end -->\n<!-- a -->\n<!-- end -->\ntail\n";
  std::string once = document;
  ASSERT_TRUE(put(once, inner));
  EXPECT_EQ(once, "<p>\n    <!-- a -->\nnew\n    <!-- end -->\n<!-- a -->\n<!-- end -->\ntail\n");
  ASSERT_TRUE(put(once, outer));
  EXPECT_EQ(once,
            "<p>\n    <!-- a -->\nnew\n    <!-- end -->\n<!-- a -->\nother\n<!-- end -->\ntail\n");
  EXPECT_EQ(carried(once, inner), "new\n");
  EXPECT_EQ(carried(once, outer), "other\n");
  // At the very start too; and a document without the markers is left be.
  std::string start = "<!-- a -->\n<!-- end -->\n";
  ASSERT_TRUE(put(start, outer));
  EXPECT_EQ(start, "<!-- a -->\nother\n<!-- end -->\n");
  std::string none = "<!-- a -->\nno end\n";
  EXPECT_FALSE(put(none, outer));
  EXPECT_EQ(none, "<!-- a -->\nno end\n");
  EXPECT_EQ(carried(none, outer), "");
}

// A part without markers is found wherever the document holds it whole.
TEST(DisplayDocs, APartWithoutMarkersIsHeldWhole) {
  const Part plain{"plain", "", "", "", "  - one\n  - two\n"};
  EXPECT_EQ(carried("Advice:\n  - one\n  - two\nmore\n", plain), plain.text);
  EXPECT_EQ(carried("Advice:\n  - one\n  - three\n", plain), "");
}

}  // namespace
}  // namespace docs
