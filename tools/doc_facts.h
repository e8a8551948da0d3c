// SPDX-License-Identifier: MIT
// The display facts (core/display.h) as each document carries them: the
// README's Markdown, the man page's roff, the page's HTML, the plain text
// of TRELVAN.TXT and of the Linux and Windows READMEs. A test holds every
// document to these; trelvan_doc_facts prints one, to paste in.
#ifndef TRELVAN_TOOLS_DOC_FACTS_H_
#define TRELVAN_TOOLS_DOC_FACTS_H_

#include <string>
#include <vector>

namespace docs {

// One generated part of a document: where it is, and what it must hold.
// Where a document can hide them, `begin` and `end` are comment lines
// around the part; without them the document holds `text` anywhere.
struct Part {
  std::string name;  // the tool's argument: "readme-table"
  std::string file;  // from the source tree's root: "README.md"
  std::string begin;
  std::string end;
  std::string text;
};

// Every generated part of every document.
std::vector<Part> parts();

// What `document` holds between `part`'s markers (without them); or, for
// a part without markers, `part.text` when the document holds it. Empty
// when it holds neither.
std::string carried(const std::string& document, const Part& part);

// Puts `part.text` between its markers in `document`; false where the
// document lacks them.
bool put(std::string& document, const Part& part);

}  // namespace docs

#endif  // TRELVAN_TOOLS_DOC_FACTS_H_
