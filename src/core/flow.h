// SPDX-License-Identifier: MIT
// One run over a loaded 123.SET image, for every program: it decides what
// the request comes to, changes the image or leaves it as it was, and
// renders every line the user sees. The program loads the image, stores it
// when the outcome says so, and keeps only its own way of saying things
// (the Voice): the file's name, how it turns a file back, where a message
// goes.
#ifndef TRELVAN_CORE_FLOW_H_
#define TRELVAN_CORE_FLOW_H_

#include "core/names.h"
#include "core/sink.h"
#include "core/status.h"
#include "engine/patch.h"
#include "engine/survey.h"

namespace core {

enum class Task { Check, Convert, Undo };

struct Request {
  Task task = Task::Check;
  engine::Target target{};  // with Convert: a format's (engine::targetOf) or a mode by number
  bool preview = false;     // with Convert or Undo: show what would change; change nothing
};

// What a request will do with the file, for the checks that a program's
// file store makes before anything is asked or opened: only a change that
// is written needs more than reading.
enum class Intent { Read, Change, Undo };
Intent intentOf(const Request& request);

// What the program knows of the file beyond the image.
struct Loaded {
  bool empty = false;  // the file has no bytes at all
  // With Check: a file that a stopped run left beside it, and what it is.
  const char* noteAbout = nullptr;
  const char* note = nullptr;
};

// What a file holds, in one word.
enum class Holds { Ready, Converted, Mixed, NoDrivers, Empty };

// The word for an assessment of a file (`empty`: it has no bytes).
Holds holdsOf(const engine::Assessment& assessment, bool empty);

// True when a file that holds this can be offered a turning back.
constexpr bool mayTurnBack(Holds holds) {
  return holds == Holds::Converted || holds == Holds::Mixed;
}

enum class Said { Refusal, Warning };

// How a program says the things that differ between programs.
struct Voice {
  const char* shown = kSetFileName;  // the file as its lines name it
  const char* program = "trelvan";   // the program's name, as its words spell it
  // How this program turns a converted file back, after "converted to
  // format 2 already; ": "run 'trelvan --undo' first".
  const char* undoAdvice = "";
  bool colour = false;  // the preview marks changed bytes in colour, not carets
  // A message about the file: begin gives the sink that its reason goes
  // into; end sends it as a message about the file (messageStart), the
  // program's name and the file's before the reason. The reason has no end
  // of line.
  Sink& (*begin)(void* context, Said kind) = nullptr;
  void (*end)(void* context) = nullptr;
  void* context = nullptr;
};

struct Outcome {
  int status = kExitDone;
  // The image holds the new bytes: store them, then call finish. Otherwise
  // the image is as it was loaded.
  bool store = false;
  // With Undo: what was turned back (undo.turned), and how.
  engine::UndoChoice undo{};
  Holds holds = Holds::Ready;  // with Check
  unsigned missing = 0;        // with Convert: places left as they were (slot bits)
};

// Runs `request` over `image`: its report, preview or success-to-be on
// `out`, every refusal and warning through the voice's begin and end.
Outcome runRequest(engine::Image image, const Request& request, const Loaded& loaded,
                   const Voice& voice, Sink& out);

// Once the new bytes are stored: " Installed Successfully" (the dialogue's
// own text, CR LF and all), or the line that says the file was turned back.
void finish(Sink& out, const Voice& voice, const Request& request, const Outcome& outcome);

}  // namespace core

#endif  // TRELVAN_CORE_FLOW_H_
