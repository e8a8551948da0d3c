// SPDX-License-Identifier: MIT
#include "core/saved.h"

#include "core/names.h"

namespace core {

void readBackRefusal(Sink& out, const ReadBackFacts& facts, const char* program,
                     const char* advice) {
  if (facts.found == ReadBack::Unreadable) {
    out.put("written, but it cannot be read back, so it may not hold the new file");
  } else {
    out.put("read back after it was written, ");
    if (facts.found == ReadBack::Size) {
      out.put("it is ");
      out.number(facts.size);
      out.put(facts.size == 1 ? " byte, not the new file's " : " bytes, not the new file's ");
      out.number(facts.expected);
    } else {
      out.put("its first ");
      // A new file shorter than kReadBackBytes has fewer bytes to compare, so the smaller count is
      // named: 100 expected bytes give "its first 100 bytes".
      out.number(facts.expected < kReadBackBytes ? facts.expected : kReadBackBytes);
      out.put(" bytes are not the new file's");
    }
    out.put(": another program changed ");
    out.put(kSetFileName);
    out.put(" while ");
    out.put(program);
    out.put(" wrote it, or it was not written whole");
  }
  if (facts.holds != nullptr) {
    out.put("; ");
    // verdictLine puts a colon after the name it is given and ends without a newline. Passing "it
    // holds now" as the name gives "it holds now: ready to convert", and the advice can follow in
    // the same sentence.
    verdictLine(out, "it holds now", *facts.holds);
  }
  out.put("; ");
  out.put(advice);
}

}  // namespace core
