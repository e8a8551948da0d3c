// SPDX-License-Identifier: MIT
// The page's own script: it keeps the file, the keys and the screen, and
// leaves every rule, report and word to the shared core in the module.
"use strict";

const MODULE = "@MODULE@";

const $ = (id) => document.getElementById(id);

let core = null;       // the module's exports
let setFileName = "";  // the file's name, as the core has it
let original = null;   // the chosen file's bytes
let fileHandle = null; // with the File System Access API: where to save
let result = null;     // the new file's bytes
let resultUrl = null;
let state = "none";    // "dialogue" while the console asks, then "done"

// What to do in the emulator after a conversion for a format, or 0 for a
// mode by number and -1 for a file turned back: the core's advice.
function emulatorStep(format) {
  if (format === -1) return "Start LOTUS 123: it shows 80 columns by 25 rows again.";
  core.nextStep(format);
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
// refusal, each read through its own pair of exports.
function read(name) {
  const bytes = new Uint8Array(core.memory.buffer, core[name](), core[`${name}Length`]());
  let s = "";
  for (const b of bytes) s += String.fromCharCode(b);
  return s;
}

function text() {
  return read("text");
}

// The console's line ends (LF CR, CR LF) as the screen shows them.
function shown(consoleText) {
  return consoleText.replace(/\r/g, "");
}

// Puts a file's first bytes (the chosen file's unless told) into the
// module's image.
function loadImage(bytes = original) {
  const size = core.imageSize();
  const length = Math.min(bytes.length, size);
  new Uint8Array(core.memory.buffer, core.image(), size).set(bytes.subarray(0, length));
  core.loaded(length, bytes.length === 0);
}

// The new file: the image, then the original's bytes from 32,768 on.
function newFile() {
  const size = core.imageSize();
  const image = new Uint8Array(core.memory.buffer, core.image(), size);
  const bytes = new Uint8Array(Math.max(original.length, size));
  bytes.set(image);
  if (original.length > size) bytes.set(original.subarray(size), size);
  return bytes;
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

// Appends to the console, keeping its newest lines in view.
function toConsole(more) {
  const box = $("console");
  let all = box.textContent + more;
  const lines = all.split("\n");
  if (lines.length > CONSOLE_LINES) all = lines.slice(-CONSOLE_LINES).join("\n");
  box.textContent = all;
  box.scrollTop = box.scrollHeight;
}

function showPreview() {
  if (original === null) return;
  loadImage();
  const format = Number($("preview-format").value);
  core.change(format, true);
  // Turning back may be refused before there is anything to show.
  $("preview").textContent = text() || read("refusal");
}

// Puts a field's text into the module's input; returns its length.
function putInput(value) {
  const bytes = new Uint8Array(core.memory.buffer, core.input(), 16);
  const length = Math.min(value.length, 16);
  for (let i = 0; i < length; i++) bytes[i] = value.charCodeAt(i) & 0xff;
  return length;
}

// The result area as it is before a change.
function clearResult() {
  $("result").hidden = false;
  $("message").textContent = "";
  $("outcome").textContent = "";
  $("after").textContent = "";
  $("save-row").hidden = true;
}

// The mode and rows of the fields, or null after saying why not.
function modeByNumber() {
  const mode = core.readMode(putInput($("mode").value.trim()));
  const rows = mode < 0 ? -1 : core.readRows(putInput($("rows").value.trim()));
  if (mode < 0 || rows < 0) {
    clearResult();
    say(read("refusal"));
    return null;
  }
  return { mode, rows };
}

// Ends the console's dialogue where a button chose instead.
function endDialogue(how) {
  if (state !== "dialogue") return;
  state = "done";
  toConsole(`\n[${how}: the dialogue is over]\n`);
}

// Converts to `format` (or for a mode by number: { mode, rows }), or turns
// back with 0, as the host program would.
function change(format) {
  if (original === null) return;
  loadImage();
  if (typeof format === "object") core.changeTo(format.mode, format.rows, false);
  else core.change(format, false);
  state = "done";
  clearResult();
  if (!core.store()) {
    say(read("refusal"));
    return;
  }
  // A warning about missing places comes with the result.
  const warning = read("warning");
  if (warning !== "") $("message").textContent = warning;
  result = newFile();
  // What the new file holds, in the programs' words, then what to do next.
  loadImage(result);
  const holds = showCheck($("after"), null);
  $("outcome").textContent = format === 0 ? `Turned back: ${holds}` : `Converted: ${holds}`;
  $("next-emulator").textContent = emulatorStep(
    format === 0 ? -1 : typeof format === "object" ? 0 : format,
  );
  if (resultUrl !== null) URL.revokeObjectURL(resultUrl);
  resultUrl = URL.createObjectURL(new Blob([result], { type: "application/octet-stream" }));
  $("download").href = resultUrl;
  $("save-row").hidden = false;
  $("save-span").hidden = fileHandle === null;
  // The preview showed the file as it was: it is gone with it.
  $("preview").textContent = "";
  $("done").scrollIntoView({ block: "start" });
  $("done").focus();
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
// one without a character (a cursor or function key, one with Alt or Ctrl,
// Tab) included, brings the menu back.
function key(event) {
  if (state !== "dialogue" || !core.dialogueWaiting()) return;
  if (["Shift", "Control", "Alt", "Meta", "AltGraph", "CapsLock"].includes(event.key)) return;
  // Shift+Tab leaves the box; Tab is a key, as in the programs.
  if (event.key === "Tab" && event.shiftKey) return;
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
  original = bytes;
  fileHandle = handle;
  const size = bytes.length === 1 ? "1 byte" : `${bytes.length.toLocaleString("en")} bytes`;
  $("chosen").textContent = `${name}: ${size}, read on this computer`;
  $("file-problem").textContent = "";
  $("holds").hidden = false;
  $("dialogue").hidden = false;
  $("result").hidden = true;
  $("message").textContent = "";
  loadImage();
  showCheck($("check"), $("verdict"));
  $("undo-row").hidden = !core.mayTurnBack();
  startDialogue();
  showPreview();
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

async function save() {
  try {
    const writable = await fileHandle.createWritable();
    await writable.write(result);
    await writable.close();
    $("message").textContent = "";
    $("outcome").textContent += ` Saved over ${fileHandle.name}.`;
  } catch (error) {
    if (error.name === "AbortError") {
      say(`${setFileName}: not saved, as you chose; the file is as it was`);
    } else {
      say(`${setFileName}: not saved: the browser could not write it; the file is as it was`);
    }
  }
}

async function start() {
  const { instance } = await WebAssembly.instantiate(bytesOf(MODULE), {});
  core = instance.exports;
  core.fileName();
  setFileName = text();
  $("download").download = setFileName;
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
