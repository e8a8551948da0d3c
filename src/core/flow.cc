// SPDX-License-Identifier: MIT
#include "core/flow.h"

#include "core/dialogue.h"
#include "core/report.h"
#include "engine/survey.h"

namespace core {
namespace {

// Calls through the pointer as it is, and Voice's default for it is null, so a program sets both
// callbacks before any run that could refuse or warn. Each begin here is paired with one end once
// the reason is written.
Sink& begin(const Voice& voice, Said kind) {
  return voice.begin(voice.context, kind);
}

void end(const Voice& voice) {
  voice.end(voice.context);
}

}  // namespace

// The preview flag is tested ahead of Undo, so a previewed undo asks for no more than reading.
Intent intentOf(const Request& request) {
  if (request.task == Task::Check || request.preview) return Intent::Read;
  return request.task == Task::Undo ? Intent::Undo : Intent::Change;
}

// `empty` outranks the verdict: an image of zeros alone would come out as NoDrivers.
Holds holdsOf(const engine::Assessment& a, bool empty) {
  if (empty) return Holds::Empty;
  switch (a.verdict) {
    case engine::Verdict::Ready:
      return Holds::Ready;
    case engine::Verdict::Converted:
      return Holds::Converted;
    case engine::Verdict::Mixed:
      return Holds::Mixed;
    case engine::Verdict::NoDrivers:
      break;
  }
  return Holds::NoDrivers;
}

namespace {

// One survey feeds both the printed report and `holds`, so the two cannot disagree. The status
// stays kExitDone whatever the file holds.
Outcome check(engine::ConstImage image, const Loaded& loaded, const Voice& voice, Sink& out) {
  CheckFacts facts;
  facts.survey = engine::surveyImage(image);
  facts.empty = loaded.empty;
  facts.noteAbout = loaded.noteAbout;
  facts.note = loaded.note;
  checkReport(out, voice.shown, facts);
  Outcome outcome;
  outcome.holds = holdsOf(engine::assess(facts.survey), loaded.empty);
  return outcome;
}

}  // namespace

Outcome runRequest(engine::Image image, const Request& request, const Loaded& loaded,
                   const Voice& voice, Sink& out) {
  if (request.task == Task::Check) return check(image, loaded, voice, out);

  Outcome outcome;
  const bool convert = request.task == Task::Convert;
  engine::PatchReport report;
  engine::Fit what;
  Change change = Change::Convert;
  // With Convert: what the file holds as loaded.
  engine::Assessment holds{};
  // Assessed before the patch, while the image still has its loaded bytes; the refusal further
  // down uses it again.
  if (convert) {
    // A file with converted places is never converted again: the places
    // of two targets would make it one that no run can tell apart.
    holds = engine::assess(engine::surveyImage(image));
    if (holds.anyConverted) {
      nothingToConvert(begin(voice, Said::Refusal), loaded.empty, holds, voice.undoAdvice);
      end(voice);
      outcome.status = kExitNothing;
      return outcome;
    }
    what = {request.target.mode, request.target.rows};
    report = engine::applyPatchSet(image, request.target);
  } else {
    // Turns the image back at once, before it is known whether this is a preview; undoRun below
    // reverses that.
    outcome.undo = engine::undoImage(image);
    if (!outcome.undo.turned) {
      undoRefusal(begin(voice, Said::Refusal), outcome.undo, voice.program);
      end(voice);
      outcome.status = kExitNothing;
      return outcome;
    }
    what = outcome.undo.fit;
    change = outcome.undo.placeByPlace ? Change::UndoPlaces : Change::Undo;
    report = outcome.undo.report;
  }
  const bool changed = engine::changedAnything(image, report);
  outcome.status = changed ? kExitDone : kExitNothing;
  if (request.preview) {
    // The order matters: the report is rendered while the image has the new bytes, and only then
    // are the old ones put back. A preview returns here, so it gives neither the refusal nor the
    // missing-places warning below.
    changeReport(out, voice.shown, change, what, image, report, voice.colour);
    engine::undoRun(image, report);
    return outcome;
  }
  if (!changed) {
    // Nothing changed, so the image is as the file holds it: without the
    // 80-column drivers, or (turning back) with places that cancel out.
    if (convert) {
      nothingToConvert(begin(voice, Said::Refusal), loaded.empty, holds, voice.undoAdvice);
    } else {
      undoRefusal(begin(voice, Said::Refusal), outcome.undo, voice.program);
    }
    end(voice);
    return outcome;
  }
  // A warning does not stop the run: the places that were found are still stored.
  if (convert) {
    outcome.missing = engine::missingPlaces(report);
    if (outcome.missing != 0) {
      missingWarning(begin(voice, Said::Warning), outcome.missing);
      end(voice);
    }
  }
  // Reached only by a written change; every earlier return leaves `store` false.
  outcome.store = true;
  return outcome;
}

// Reads `outcome.undo` for every task but Convert, so it is meant for an outcome whose `store` was
// true.
void finish(Sink& out, const Voice& voice, const Request& request, const Outcome& outcome) {
  if (request.task == Task::Convert) {
    out.put(kSuccessText, shownLength(kSuccessText));
  } else {
    turnedBack(out, voice.shown, outcome.undo);
  }
}

}  // namespace core
