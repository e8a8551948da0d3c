// SPDX-License-Identifier: MIT
#include "core/saved.h"

#include <gtest/gtest.h>

#include <string>

#include "samples/images.h"
#include "text/string_sink.h"

namespace {

using text::rendered;

// What a reading back found, as every program words it.
TEST(Saved, ReadBackRefusalSaysWhatWasFoundAndWhatToDo) {
  // The rows below hold pointers to empty and ready, so both must live as long as the table does.
  core::CheckFacts empty;
  empty.empty = true;
  const samples::Bytes sample = samples::sampleImage();
  core::CheckFacts ready;
  // The survey comes from the sample image; its row expects the state it leads to in words, "ready
  // to convert".
  ready.survey = engine::surveyImage(engine::ConstImage(sample.data(), engine::kImageSize));
  struct Case {
    // In order: the outcome, the size read back, the new file's size, and what a check of the file
    // found. With a null pointer the "it holds now" clause is left out.
    core::ReadBackFacts facts;
    const char* words;
  };
  // Size rows name both sizes, with "byte" in the singular for 1. Bytes rows name how much was
  // compared: 100 for a file of 100, but 32768 for one of 40000, so the number stops there.
  const Case cases[] = {
      {{core::ReadBack::Unreadable, 0, 40000, nullptr},
       "written, but it cannot be read back, so it may not hold the new file; ADVICE"},
      {{core::ReadBack::Size, 0, 40000, &empty},
       "read back after it was written, it is 0 bytes, not the new file's 40000: another "
       "program changed 123.SET while trelvan wrote it, or it was not written whole; it holds "
       "now: empty: it holds no drivers; ADVICE"},
      {{core::ReadBack::Size, 1, 100, nullptr},
       "read back after it was written, it is 1 byte, not the new file's 100: another program "
       "changed 123.SET while trelvan wrote it, or it was not written whole; ADVICE"},
      // Only as many bytes as the new file has are compared.
      {{core::ReadBack::Bytes, 100, 100, &ready},
       "read back after it was written, its first 100 bytes are not the new file's: another "
       "program changed 123.SET while trelvan wrote it, or it was not written whole; it holds "
       "now: ready to convert; ADVICE"},
      {{core::ReadBack::Bytes, 40000, 40000, nullptr},
       "read back after it was written, its first 32768 bytes are not the new file's: another "
       "program changed 123.SET while trelvan wrote it, or it was not written whole; ADVICE"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(rendered([&](core::Sink& out) {
                // The program's name must turn up inside the sentence, and the advice, passed
                // through unchanged, must close it.
                core::readBackRefusal(out, c.facts, "trelvan", "ADVICE");
              }),
              c.words);
  }
}

}  // namespace
