// SPDX-License-Identifier: MIT
// trelvan_doc_facts NAME: prints a document's generated part of the display
// facts, to paste between its markers; without NAME, lists the parts.
#include <cstdio>
#include <string>

#include "doc_facts.h"

int main(int argc, char** argv) {
  for (const docs::Part& part : docs::parts()) {
    if (argc < 2) {
      std::printf("%-16s %s\n", part.name.c_str(), part.file.c_str());
    } else if (part.name == argv[1]) {
      std::fputs(part.text.c_str(), stdout);
      return 0;
    }
  }
  if (argc < 2) return 0;
  std::fprintf(stderr, "trelvan_doc_facts: no part '%s'\n", argv[1]);
  return 2;
}
