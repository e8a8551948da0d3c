// SPDX-License-Identifier: MIT
// The page's own script: it keeps the file, the keys and the screen, and
// leaves every rule and report, and the words of refusals and of what a
// file holds, to the shared core in the module. Its own words are its
// labels and what to do next with the new file.
"use strict";

const MODULE = "@MODULE@";

const $ = (id) => document.getElementById(id);

let core = null;       // the module's exports
let setFileName = "";  // the file's name, as the core has it
let current = null;    // the newest bytes: the chosen file's, then each change's
let fileHandle = null; // with the File System Access API: where to save
let result = null;     // the newest change's bytes, which the download gives
let resultUrl = null;
let columns = 0;       // the reports' width, in characters of their boxes
let state = "none";    // "dialogue" while the console asks, then "done"

// What to do in the emulator after a conversion for a format or a
// { mode, rows } pair, or with -1 for a file turned back, in the core's
// words; `warned` when some places were not found.
function emulatorStep(format, warned) {
  if (warned) {
    return "The places the warning names were left as they were, so LOTUS 123 may not show this format right: install the IBM Enhanced drivers for 80 columns by 25 rows again with LOTUS INSTALL, and convert that 123.SET.";
  }
  if (format === -1) return "Start LOTUS 123: it shows 80 columns by 25 rows again.";
  if (typeof format === "object") core.nextStep(0, format.mode, format.rows);
  else core.nextStep(format, 0, 0);
  return text();
}

// The most lines the console keeps: it shows the newest.
const CONSOLE_LINES = 200;

function bytesOf(base64) {
  const text = atob(base64);
  const bytes = new Uint8Array(text.length);
  for (let i = 0; i < text.length; i++) bytes[i] = text.charCodeAt(i);
  return bytes;
}

// One of the texts the module's last call left: text, verdict, warning or
// refusal, each read through its own pair of exports, as UTF-8 (a refusal
// quotes a field's text as typed).
function read(name) {
  const bytes = new Uint8Array(core.memory.buffer, core[name](), core[`${name}Length`]());
  return new TextDecoder().decode(bytes);
}

function text() {
  return read("text");
}

// The console's line ends (LF CR, CR LF) as the screen shows them.
function shown(consoleText) {
  return consoleText.replace(/\r/g, "");
}

// Puts a file's first bytes (the newest unless told) into the module's
// image.
function loadImage(bytes = current) {
  const size = core.imageSize();
  const length = Math.min(bytes.length, size);
  new Uint8Array(core.memory.buffer, core.image(), size).set(bytes.subarray(0, length));
  core.loaded(length, bytes.length === 0);
}

// The new file: the image, then the changed file's bytes from 32,768 on.
function newFile() {
  const size = core.imageSize();
  const image = new Uint8Array(core.memory.buffer, core.image(), size);
  const bytes = new Uint8Array(Math.max(current.length, size));
  bytes.set(image);
  if (current.length > size) bytes.set(current.subarray(size), size);
  return bytes;
}

// How many characters of the reports fit across their boxes, which are as
// wide as the page's main part.
function reportColumns() {
  const box = getComputedStyle($("check"));
  const inner =
    document.querySelector("main").clientWidth -
    ["paddingLeft", "paddingRight", "borderLeftWidth", "borderRightWidth"]
      .map((side) => parseFloat(box[side]))
      .reduce((a, b) => a + b, 0);
  const probe = $("measure");
  const character = probe.getBoundingClientRect().width / probe.textContent.length;
  return Math.max(10, Math.floor(inner / character));
}

// --check's lines, and the verdict line apart.
function showCheck(pre, verdictLine) {
  core.check();
  pre.textContent = text();
  if (verdictLine) verdictLine.textContent = read("verdict");
  return read("verdict");
}

function menuWords(format) {
  core.menuLine(format);
  return text();
}

// Shows a message where the user is looking, and moves the focus to it.
function tell(element, message) {
  element.textContent = message;
  if (message === "") return;
  element.scrollIntoView({ block: "center" });
  element.focus();
}

function say(message) {
  $("result").hidden = false;
  tell($("message"), message);
}

// Appends to the console, keeping its newest lines in view. The new text
// is a node of its own, so that a screen reader announces only it; the
// oldest go whole.
function toConsole(more) {
  const box = $("console");
  box.append(document.createTextNode(more));
  const linesOf = (node) => node.data.split("\n").length - 1;
  let lines = [...box.childNodes].reduce((n, node) => n + linesOf(node), 0);
  while (lines > CONSOLE_LINES && box.firstChild !== box.lastChild) {
    lines -= linesOf(box.firstChild);
    box.firstChild.remove();
  }
  box.scrollTop = box.scrollHeight;
}

// What the newest file holds, the verdict line apart, and whether it can
// be turned back.
function showHolds() {
  loadImage();
  showCheck($("check"), $("verdict"));
  $("undo-row").hidden = !core.mayTurnBack();
}

// What the newest result holds, under the result.
function showAfter() {
  if (result === null) return "";
  loadImage(result);
  return showCheck($("after"), null);
}

function showPreview() {
  if (current === null) return;
  loadImage();
  const format = Number($("preview-format").value);
  core.change(format, true);
  // A refusal, which has nothing to show, is words that wrap.
  $("preview").textContent = text();
  $("preview-problem").textContent = text() === "" ? read("refusal") : "";
}

// Puts a field's text, as typed, into the module's input as UTF-8, with
// room after it for a refusal that quotes it; returns its length.
function putInput(value) {
  const bytes = new TextEncoder().encode(value);
  const need = core.input() + 2 * bytes.length + 1024;
  const have = core.memory.buffer.byteLength;
  if (need > have) core.memory.grow(Math.ceil((need - have) / 65536));
  new Uint8Array(core.memory.buffer, core.input(), bytes.length).set(bytes);
  return bytes.length;
}

// A field's value as the module reads it (readMode or readRows), or -1
// with its refusal beside it.
function fieldValue(id, reader) {
  const field = $(id);
  const value = core[reader](putInput(field.value));
  const problem = $(`${id}-problem`);
  // Emptied first, so that the same refusal again is announced again.
  problem.textContent = "";
  if (value < 0) {
    problem.textContent = read("refusal");
    field.setAttribute("aria-invalid", "true");
  } else {
    field.removeAttribute("aria-invalid");
  }
  return value;
}

// The mode and rows of the fields, or null after saying, beside each field
// that holds neither, why not.
function modeByNumber() {
  const mode = fieldValue("mode", "readMode");
  const rows = fieldValue("rows", "readRows");
  if (mode >= 0 && rows >= 0) return { mode, rows };
  const first = mode < 0 ? "mode" : "rows";
  $(`${first}-problem`).scrollIntoView({ block: "center" });
  $(first).focus();
  return null;
}

// Ends the console's dialogue where a button chose instead.
function endDialogue(how) {
  if (state !== "dialogue") return;
  state = "done";
  toConsole(`\n[${how}: the dialogue is over]\n`);
}

// Converts the newest file to `format` (or for a mode by number: { mode,
// rows }), or turns it back with 0, as the host program would. A refusal
// leaves the newest result, if any, to download.
function change(format) {
  if (current === null) return;
  loadImage();
  if (typeof format === "object") core.changeTo(format.mode, format.rows, false);
  else core.change(format, false);
  state = "done";
  $("saved").textContent = "";
  if (!core.store()) {
    say(read("refusal"));
    return;
  }
  const warning = read("warning");
  result = newFile();
  current = result;
  showHolds();
  // What the new file holds, in the programs' words, then what to do next.
  const holds = showAfter();
  $("outcome").textContent = format === 0 ? `Turned back: ${holds}` : `Converted: ${holds}`;
  $("next-emulator").textContent = emulatorStep(format === 0 ? -1 : format, warning !== "");
  if (resultUrl !== null) URL.revokeObjectURL(resultUrl);
  resultUrl = URL.createObjectURL(new Blob([result], { type: "application/octet-stream" }));
  $("result").hidden = false;
  $("save-row").hidden = false;
  $("save-span").hidden = fileHandle === null;
  showPreview();
  // A warning about missing places comes first, where the user looks.
  $("message").textContent = "";
  if (warning !== "") {
    tell($("message"), warning);
    return;
  }
  $("done").scrollIntoView({ block: "start" });
  $("done").focus();
}

// The newest result, as a download named as LOTUS 123 needs it.
function download() {
  const link = document.createElement("a");
  link.href = resultUrl;
  link.download = setFileName;
  link.hidden = true;
  document.body.append(link);
  link.click();
  link.remove();
  $("saved").textContent = `If the browser saved it under another name (such as 123(1).SET), rename it to ${setFileName}: LOTUS 123 reads only that name.`;
}

// The dialogue, from the checklist.
function startDialogue() {
  state = "dialogue";
  core.dialogueStart();
  $("console").textContent = "";
  toConsole(shown(text()));
}

// One key at the console, handed to the core's dialogue: any key goes on
// at the checklist; at the menu only "1" to "6" choose, and any other key,
// one without a character (a cursor or function key, one with Alt or Ctrl)
// included, brings the menu back. Tab is the page's, to move on.
function key(event) {
  if (state !== "dialogue" || !core.dialogueWaiting()) return;
  if (["Shift", "Control", "Alt", "Meta", "AltGraph", "CapsLock"].includes(event.key)) return;
  // Tab and Shift+Tab leave the box, as everywhere on the page.
  if (event.key === "Tab") return;
  const modified = event.ctrlKey || event.metaKey || event.altKey;
  // The browser's own shortcuts (Ctrl+R, Ctrl+W) stay its own.
  if (!event.ctrlKey && !event.metaKey) event.preventDefault();
  let code = -1;
  if (!modified) {
    if (event.key === "Enter") code = 0x0d;
    else if (event.key === "Escape") code = 0x1b;
    else if (event.key === "Backspace") code = 0x08;
    else if (event.key.length === 1) code = event.key.charCodeAt(0);
  }
  // A key without a character code (a cursor or function key) is one key.
  const withCharacter = code >= 0 && code < 256;
  core.dialogueKey(withCharacter ? code : 0, withCharacter);
  // Printable ASCII is echoed, as on a terminal.
  const echo = code >= 0x20 && code < 0x7f ? String.fromCharCode(code) : "";
  if (core.dialogueWaiting()) {
    toConsole(echo + shown(text()));
    return;
  }
  toConsole(`${echo}\n`);
  change(core.dialogueFormat());
}

function chosen(bytes, name, handle) {
  current = bytes;
  result = null;
  fileHandle = handle;
  const size = bytes.length === 1 ? "1 byte" : `${bytes.length.toLocaleString("en")} bytes`;
  $("chosen").textContent = `${name}: ${size}, read on this computer`;
  $("file-problem").textContent = "";
  $("holds").hidden = false;
  $("dialogue").hidden = false;
  $("result").hidden = true;
  $("message").textContent = "";
  $("outcome").textContent = "";
  $("after").textContent = "";
  $("saved").textContent = "";
  $("save-row").hidden = true;
  for (const id of ["mode", "rows"]) {
    $(`${id}-problem`).textContent = "";
    $(id).removeAttribute("aria-invalid");
  }
  fitReports();
  showHolds();
  startDialogue();
  showPreview();
  // The verdict takes the focus, so that it is read out.
  $("verdict").scrollIntoView({ block: "center" });
  $("verdict").focus();
}

// Lays the reports out anew where their boxes' width in characters
// changed.
function fitReports() {
  const now = reportColumns();
  if (now === columns) return false;
  columns = now;
  core.setWidth(columns);
  return true;
}

// Why a file could not be read, in words a user can act on.
function cannotRead(name, error) {
  const why =
    error && error.name === "NotFoundError"
      ? "it is gone, or it is a folder: choose the file 123.SET itself"
      : error && error.name === "NotReadableError"
        ? "it cannot be read (a folder, or a file the browser may not open): choose the file 123.SET itself"
        : `it cannot be read${error && error.message ? `: ${error.message}` : ""}`;
  tell($("file-problem"), `${name}: ${why}`);
}

async function readFile(file, handle) {
  try {
    const bytes = new Uint8Array(await file.arrayBuffer());
    chosen(bytes, file.name, handle);
  } catch (error) {
    cannotRead(file.name, error);
  }
}

// Files dropped or chosen: exactly one is taken.
function takeFiles(files) {
  if (files.length === 0) return;
  if (files.length > 1) {
    tell($("file-problem"), `${files.length} files were given: give one, 123.SET`);
    return;
  }
  readFile(files[0], null);
}

// The newest result written over the opened file, then read back: saved
// only when its size and first bytes are the new ones.
async function save() {
  const written = result;
  $("saved").textContent = "";
  try {
    const writable = await fileHandle.createWritable();
    await writable.write(written);
    await writable.close();
  } catch (error) {
    if (error.name === "AbortError") {
      say(`${setFileName}: not saved, as you chose; the file is as it was`);
    } else {
      say(`${setFileName}: not saved: the browser could not write it; the file is as it was`);
    }
    return;
  }
  let back;
  try {
    back = new Uint8Array(await (await fileHandle.getFile()).arrayBuffer());
  } catch {
    core.readBack(0, 0, written.length);
    say(read("refusal"));
    return;
  }
  const compared = Math.min(written.length, core.imageSize());
  const sameStart =
    back.length >= compared && back.subarray(0, compared).every((b, i) => b === written[i]);
  if (back.length === written.length && sameStart) {
    $("message").textContent = "";
    $("saved").textContent = `Saved over ${fileHandle.name}, and read back: it holds the new file.`;
    return;
  }
  loadImage(back);
  core.readBack(back.length !== written.length ? 1 : 2, back.length, written.length);
  say(read("refusal"));
}

async function start() {
  const { instance } = await WebAssembly.instantiate(bytesOf(MODULE), {});
  core = instance.exports;
  core.fileName();
  setFileName = text();
  const buttons = $("formats");
  const select = $("preview-format");
  for (let format = 1; format <= core.formatCount(); format++) {
    const words = menuWords(format);
    const button = document.createElement("button");
    button.type = "button";
    const name = document.createElement("span");
    name.textContent = words;
    const where = document.createElement("span");
    where.className = "where";
    core.formatShows(format);
    where.textContent = `shows in: ${text()}`;
    button.append(name, where);
    button.addEventListener("click", () => {
      endDialogue(`format ${format} chosen with its button`);
      change(format);
    });
    buttons.append(button);
    select.append(new Option(words, String(format), false, format === 7));
  }
  select.append(new Option("Turn back to 80 columns", "0"));
  select.addEventListener("change", showPreview);
  $("console").addEventListener("keydown", key);
  $("undo").addEventListener("click", () => {
    endDialogue("turned back with the button");
    change(0);
  });
  $("by-mode").addEventListener("click", () => {
    const target = modeByNumber();
    if (target === null) return;
    endDialogue("a mode chosen by number");
    change(target);
  });
  $("save").addEventListener("click", save);
  $("download").addEventListener("click", download);
  // Enter in a field converts, as the button does.
  for (const id of ["mode", "rows"]) {
    $(id).addEventListener("keydown", (event) => {
      if (event.key === "Enter" && !event.isComposing) $("by-mode").click();
    });
  }
  // The reports follow their boxes' width.
  window.addEventListener("resize", () => {
    if (current === null || !fitReports()) return;
    showHolds();
    showPreview();
    showAfter();
  });
  const input = $("file");
  input.addEventListener("change", () => {
    const files = [...input.files];
    // Choosing the same file again, changed or not, reads it anew.
    input.value = "";
    takeFiles(files);
  });
  // A file that the browser kept in the field over a reload.
  if (input.files.length === 1) takeFiles([...input.files]);
  const drop = $("drop");
  document.addEventListener("dragover", (event) => {
    event.preventDefault();
    drop.classList.add("over");
  });
  document.addEventListener("dragleave", () => drop.classList.remove("over"));
  document.addEventListener("drop", (event) => {
    event.preventDefault();
    drop.classList.remove("over");
    takeFiles([...event.dataTransfer.files]);
  });
  if ("showOpenFilePicker" in window) {
    $("open-row").hidden = false;
    $("open").addEventListener("click", async () => {
      let handle;
      try {
        [handle] = await window.showOpenFilePicker();
      } catch (error) {
        if (error.name !== "AbortError") tell($("file-problem"), `${setFileName}: cannot open it`);
        return;
      }
      try {
        await readFile(await handle.getFile(), handle);
      } catch (error) {
        cannotRead(handle.name, error);
      }
    });
  }
}

start().catch((error) => say(`trelvan: cannot start: ${error.message}`));
