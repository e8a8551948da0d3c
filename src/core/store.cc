// SPDX-License-Identifier: MIT
#include "core/store.h"

#include "core/names.h"

namespace core {

namespace {

// `pattern` with each "%p" as `program` and each "%c" as `check`.
void filled(Sink& out, const char* pattern, const char* program, const char* check) {
  for (const char* p = pattern; *p != '\0'; ++p) {
    if (*p != '%') {
      out.put(*p);
    } else {
      out.put(*++p == 'p' ? program : check);
    }
  }
}

}  // namespace

void changedMeanwhile(Sink& out, bool placed, const char* program, const char* check) {
  filled(out,
         placed ? "another program changed 123.SET while %p wrote it; %c shows what it holds now"
                : "another program changed 123SET.NEW while %p wrote it, so %p left 123.SET as "
                  "it was; %c shows what it holds now",
         program, check);
}

}  // namespace core
