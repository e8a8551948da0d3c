// SPDX-License-Identifier: MIT
#include "core/flow.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/patch.h"
#include "samples/images.h"
#include "text/string_sink.h"

namespace {

using core::Task;
using samples::Bytes;

// A run as a program sees it: what went to the output, each message with
// its kind, and the image afterwards.
struct Seen {
  core::Outcome outcome;
  std::string out;
  // In the order the messages were ended, each as the bare reason without the program's or file's
  // name.
  std::vector<std::pair<core::Said, std::string>> said;
  // Stays empty when the outcome asked for no store.
  std::string finished;
};

// Works on the caller's image in place, so a test can compare the bytes afterwards or pass the
// same image to a second run. The Voice keeps its default `shown`, which is why expected lines
// begin with 123.SET.
Seen run(Bytes& image, Task task, engine::Target target = {}, bool preview = false,
         bool empty = false) {
  struct Listener {
    text::StringSink reason;
    core::Said kind = core::Said::Refusal;
    Seen* run;
  } listener{{}, core::Said::Refusal, nullptr};
  Seen r;
  // The listener is built before `r` exists, so its pointer is filled in here, ahead of any
  // callback.
  listener.run = &r;
  core::Voice voice;
  // A marker that shows in a refusal exactly where the program's own advice would stand.
  voice.undoAdvice = "ADVICE";
  voice.context = &listener;
  // The callbacks are plain function pointers, so the lambdas capture nothing and reach the
  // listener through `context`.
  voice.begin = [](void* context, core::Said kind) -> core::Sink& {
    auto& l = *static_cast<Listener*>(context);
    l.kind = kind;
    return l.reason;
  };
  voice.end = [](void* context) {
    auto& l = *static_cast<Listener*>(context);
    // `end` is not told the kind, so the one that `begin` noted is filed with the reason.
    l.run->said.emplace_back(l.kind, l.reason.take());
  };
  core::Request request{task, target, preview};
  core::Loaded loaded;
  loaded.empty = empty;
  r.out = text::rendered([&](core::Sink& out) {
    r.outcome = core::runRequest(engine::Image(image.data(), engine::kImageSize), request, loaded,
                                 voice, out);
  });
  // Follows the order a program keeps: finish comes only after an outcome that asks for a store.
  if (r.outcome.store) {
    r.finished =
        text::rendered([&](core::Sink& out) { core::finish(out, voice, request, r.outcome); });
  }
  return r;
}

// Patches through the engine directly, so the expected bytes do not depend on runRequest.
Bytes converted(int format) {
  Bytes image = samples::sampleImage();
  engine::applyPatchSet(engine::Image(image.data(), engine::kImageSize), format);
  return image;
}

Bytes byNumber(engine::Target target) {
  Bytes image = samples::sampleImage();
  engine::applyPatchSet(engine::Image(image.data(), engine::kImageSize), target);
  return image;
}

// Format 1's conversion, and format 5's second mode switch beside it, as
// converting twice made files before a second conversion was refused.
Bytes mixed() {
  // Slots count from 0 in replacementFor and places from 1 in placeOf, so slot 4 and place 5 are
  // the same spot: the second mode switch. The other places keep format 1's bytes, and no single
  // format accounts for the whole image.
  Bytes image = converted(1);
  const auto five = engine::replacementFor(5, 4);
  std::copy(five.begin(), five.end(),
            image.begin() + static_cast<std::ptrdiff_t>(samples::placeOf(5)));
  return image;
}

TEST(Flow, ConvertingAndTurningBack) {
  Bytes image = samples::sampleImage();
  // Nothing reaches `out` during a conversion that is to be stored; the success text comes from
  // finish, once the store is done.
  Seen r = run(image, Task::Convert, engine::targetOf(2));
  EXPECT_EQ(r.outcome.status, core::kExitDone);
  EXPECT_TRUE(r.outcome.store);
  EXPECT_EQ(r.out, "");
  EXPECT_TRUE(r.said.empty());
  EXPECT_EQ(r.finished, " Installed Successfully\r\n");
  EXPECT_EQ(image, converted(2));

  // No target is passed: the undo finds format 2 from the image's own bytes.
  r = run(image, Task::Undo);
  EXPECT_TRUE(r.outcome.store);
  EXPECT_EQ(r.outcome.undo.fit.target(), engine::targetOf(2));
  EXPECT_EQ(r.finished, "123.SET: turned back from format 2 to 80 columns by 25 rows\n");
  EXPECT_EQ(image, samples::sampleImage());
}

TEST(Flow, AMixedFileIsTurnedBackPlaceByPlace) {
  Bytes image = mixed();
  // The preview runs first on the same image, so the real undo after it also depends on the
  // preview having restored every byte.
  Seen r = run(image, Task::Undo, {}, true);
  EXPECT_NE(r.out.find("123.SET: turning its converted places back to 80 columns, place by "
                       "place\n"),
            std::string::npos)
      << r.out;
  EXPECT_EQ(image, mixed());
  r = run(image, Task::Undo);
  EXPECT_TRUE(r.outcome.store);
  EXPECT_TRUE(r.outcome.undo.placeByPlace);
  // All ten places are named, in slot order, since the file has no one format to name.
  // Continuation lines are indented by two spaces.
  EXPECT_EQ(r.finished,
            "123.SET: turned back to 80 columns by 25 rows, place by place: screen-size\n"
            "  record, first mode switch, mode table entries, second mode table entry,\n"
            "  second mode switch, screen-size loader, row width, backward row stride, row\n"
            "  stride and width, second backward row stride\n");
  EXPECT_EQ(image, samples::sampleImage());
}

TEST(Flow, AModeByNumberConvertsAndTurnsBack) {
  Bytes image = samples::sampleImage();
  // Mode 5Ah with 30 rows is reported by mode and rows, not as a format, and both must be
  // recovered from the image for the undo to name them.
  Seen r = run(image, Task::Convert, {0x5A, 30});
  EXPECT_TRUE(r.outcome.store);
  EXPECT_EQ(image, byNumber({0x5A, 30}));
  r = run(image, Task::Undo);
  EXPECT_EQ(r.finished, "123.SET: turned back from mode 5Ah, 30 rows to 80 columns by 25 rows\n");
  EXPECT_EQ(image, samples::sampleImage());
}

TEST(Flow, APreviewLeavesTheImageAsItWas) {
  for (const Task task : {Task::Convert, Task::Undo}) {
    // Each task starts from an image it can change: the plain sample for Convert, a format 4 file
    // for Undo. The target passed below matters to Convert alone.
    Bytes image = task == Task::Convert ? samples::sampleImage() : converted(4);
    const Bytes before = image;
    const Seen r = run(image, task, engine::targetOf(4), true);
    // A preview that finds changes has the status of the real run; only `store` tells the two
    // apart.
    EXPECT_EQ(r.outcome.status, core::kExitDone);
    EXPECT_FALSE(r.outcome.store);
    EXPECT_NE(r.out.find("places would change; nothing written\n"), std::string::npos) << r.out;
    EXPECT_EQ(image, before);
  }
}

// Each way of changing nothing: status 3, one refusal, the image as loaded.
TEST(Flow, NothingToChangeIsRefusedInWords) {
  struct Case {
    Bytes image;
    Task task;
    bool empty;
    // How the refusal must begin; what follows is left open, as after "nothing to convert: ".
    std::string refusal;
  };
  // Every Convert case asks for format 1, so the files of formats 3 and 7 and of mode 6Ah show
  // that the refusal depends on what the file holds, not on the target. The empty case is a
  // full-size image of zeros with the flag set, while the filler case reaches its refusal without
  // the flag.
  const Case cases[] = {
      {converted(3), Task::Convert, false, "converted to format 3 already; ADVICE"},
      // Converted for one target, a conversion for another is refused too.
      {converted(7), Task::Convert, false, "converted to format 7 already; ADVICE"},
      {byNumber({0x6A, 60}), Task::Convert, false,
       "converted to mode 6Ah, 60 rows already; ADVICE"},
      {mixed(), Task::Convert, false,
       "mixed: converted places beside 80-column ones, or of several formats; "},
      {Bytes(engine::kImageSize), Task::Convert, true, "empty: it holds no drivers to convert"},
      {samples::filler(engine::kImageSize), Task::Convert, false, "nothing to convert: "},
      {samples::sampleImage(), Task::Undo, false, "nothing to undo: no place holds"},
  };
  for (const Case& c : cases) {
    // The run gets a copy, which leaves the case's own image to compare with at the end.
    Bytes image = c.image;
    const Seen r = run(image, c.task, engine::targetOf(1), false, c.empty);
    EXPECT_EQ(r.outcome.status, core::kExitNothing) << c.refusal;
    EXPECT_FALSE(r.outcome.store);
    // An ASSERT, because the next lines read `said[0]`.
    ASSERT_EQ(r.said.size(), 1u) << c.refusal;
    EXPECT_EQ(r.said[0].first, core::Said::Refusal);
    // rfind from position 0 can match only at the start, so 0 means the message begins with the
    // expected words.
    EXPECT_EQ(r.said[0].second.rfind(c.refusal, 0), 0u) << r.said[0].second;
    EXPECT_EQ(image, c.image);
  }
}

TEST(Flow, MissingPlacesAreAWarningBeforeTheStore) {
  Bytes image = samples::sampleImage();
  const Bytes row = samples::pattern(7);
  // Zeros over the seventh place hide its 80-column pattern. Place 7 is slot 6, so `missing`
  // becomes 1 << 6 = 64, while the remaining places convert and the outcome still asks for a
  // store.
  std::fill_n(image.begin() + static_cast<std::ptrdiff_t>(samples::placeOf(7)), row.size(), 0);
  const Seen r = run(image, Task::Convert, engine::targetOf(1));
  EXPECT_TRUE(r.outcome.store);
  EXPECT_EQ(r.outcome.missing, 1u << 6);
  ASSERT_EQ(r.said.size(), 1u);
  EXPECT_EQ(r.said[0].first, core::Said::Warning);
  // Compared whole, which also pins that the reason has no end of line.
  EXPECT_EQ(r.said[0].second,
            "warning: these places of the 80-column drivers were not found and were left as "
            "they were: row width");
}

TEST(Flow, CheckSaysWhatTheFileHolds) {
  Bytes ready = samples::sampleImage();
  Bytes done = converted(5);
  // Used twice below: the same zeros count as Empty or NoDrivers by the `empty` flag alone.
  Bytes none(engine::kImageSize);
  EXPECT_EQ(run(ready, Task::Check).outcome.holds, core::Holds::Ready);
  EXPECT_EQ(run(done, Task::Check).outcome.holds, core::Holds::Converted);
  EXPECT_EQ(run(none, Task::Check, {}, false, true).outcome.holds, core::Holds::Empty);
  EXPECT_EQ(run(none, Task::Check).outcome.holds, core::Holds::NoDrivers);
  const Seen r = run(ready, Task::Check);
  EXPECT_NE(r.out.find("123.SET: ready to convert\n"), std::string::npos) << r.out;
  EXPECT_FALSE(r.outcome.store);
}

}  // namespace

namespace {

// Only a change that is written needs more of the file than a read.
TEST(Flow, WhatARequestNeedsOfTheFile) {
  struct Case {
    Task task;
    bool preview;
    core::Intent intent;
  };
  // The three Read rows cover a check and both previews; without a preview, Convert and Undo each
  // keep an intent of their own.
  const Case cases[] = {
      {Task::Check, false, core::Intent::Read}, {Task::Convert, true, core::Intent::Read},
      {Task::Undo, true, core::Intent::Read},   {Task::Convert, false, core::Intent::Change},
      {Task::Undo, false, core::Intent::Undo},
  };
  for (const Case& c : cases) {
    // The target keeps its default, since intentOf looks only at the task and the preview flag.
    core::Request request;
    request.task = c.task;
    request.preview = c.preview;
    EXPECT_EQ(core::intentOf(request), c.intent) << static_cast<int>(c.task) << " " << c.preview;
  }
}

}  // namespace
