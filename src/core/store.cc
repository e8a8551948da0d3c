// SPDX-License-Identifier: MIT
#include "core/store.h"

#include "core/names.h"

namespace core {

void changedMeanwhile(Sink& out, bool placed, const char* program, const char* check) {
  out.put("another program changed ");
  out.put(placed ? kSetFileName : kNewFileName);
  out.put(" while ");
  out.put(program);
  out.put(" wrote it");
  if (!placed) {
    out.put(", so ");
    out.put(program);
    out.put(" left 123.SET as it was");
  }
  out.put("; ");
  out.put(check);
  out.put(" shows what it holds now");
}

void renameRefused(Sink& out, const char* to) {
  out.put("cannot rename it to ");
  out.put(to);
  out.put(
      ": another program may be using the folder, or the folder's listing is out of date (in "
      "DOSBox type RESCAN)");
}

}  // namespace core
