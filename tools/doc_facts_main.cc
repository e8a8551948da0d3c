// SPDX-License-Identifier: MIT
// trelvan_doc_facts: the display facts as the documents carry them.
//   trelvan_doc_facts               lists the parts, and the file of each
//   trelvan_doc_facts NAME          prints one part, to paste in
//   trelvan_doc_facts --update DIR  writes each part that has markers
//                                   between them in the tree at DIR, and
//                                   names each part without markers that
//                                   a file does not hold
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "doc_facts.h"

namespace {

bool update(const std::string& root) {
  bool fine = true;
  for (const docs::Part& part : docs::parts()) {
    const std::string path = root + "/" + part.file;
    std::ifstream in(path, std::ios::binary);
    std::stringstream read;
    read << in.rdbuf();
    std::string text = read.str();
    if (!in) {
      std::fprintf(stderr, "trelvan_doc_facts: cannot read %s\n", path.c_str());
      return false;
    }
    if (docs::carried(text, part) == part.text) continue;
    if (!docs::put(text, part)) {
      std::fprintf(stderr, "trelvan_doc_facts: %s does not hold %s; paste it in\n", path.c_str(),
                   part.name.c_str());
      fine = false;
      continue;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out) {
      std::fprintf(stderr, "trelvan_doc_facts: cannot write %s\n", path.c_str());
      return false;
    }
    std::printf("%s: %s written\n", path.c_str(), part.name.c_str());
  }
  return fine;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--update") return update(argv[2]) ? 0 : 1;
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
