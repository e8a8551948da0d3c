// SPDX-License-Identifier: MIT
// The page's own script: it keeps the file, the keys and the screen, and
// leaves every rule, report and word to the shared core in the module.
"use strict";

const MODULE = "@MODULE@";

const $ = (id) => document.getElementById(id);

let core = null;       // the module's exports
let setFileName = "";        // the file's name, as the core has it
let original = null;   // the chosen file's bytes
let fileHandle = null; // with the File System Access API: where to save
let result = null;     // the new file's bytes
let resultUrl = null;
let state = "none";    // "dialogue" while the console asks, then "done"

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

// Puts the file's first bytes into the module's image.
function loadImage() {
  const size = core.imageSize();
  const length = Math.min(original.length, size);
  new Uint8Array(core.memory.buffer, core.image(), size).set(original.subarray(0, length));
  core.loaded(length, original.length === 0);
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
}

function menuWords(format) {
  core.menuLine(format);
  return text();
}

function say(message) {
  $("result").hidden = false;
  $("message").textContent = message;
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

// The mode and rows of the fields, or null after saying why not.
function modeByNumber() {
  const mode = core.readMode(putInput($("mode").value.trim()));
  const rows = mode < 0 ? -1 : core.readRows(putInput($("rows").value.trim()));
  if (mode < 0 || rows < 0) {
    $("outcome").textContent = "";
    $("after").textContent = "";
    $("save-row").hidden = true;
    say(read("refusal"));
    return null;
  }
  return { mode, rows };
}

// Converts to `format` (or for a mode by number: { mode, rows }), or turns
// back with 0, as the host program would.
function change(format) {
  if (original === null) return;
  loadImage();
  if (typeof format === "object") core.changeTo(format.mode, format.rows, false);
  else core.change(format, false);
  state = "done";
  $("result").hidden = false;
  $("message").textContent = "";
  $("outcome").textContent = "";
  $("after").textContent = "";
  $("save-row").hidden = true;
  if (!core.store()) {
    say(read("refusal"));
    return;
  }
  // A warning about missing places comes before the success text.
  const warning = read("warning");
  if (warning !== "") say(warning);
  $("outcome").textContent = shown(text());
  result = newFile();
  showCheck($("after"), null);
  if (resultUrl !== null) URL.revokeObjectURL(resultUrl);
  resultUrl = URL.createObjectURL(new Blob([result], { type: "application/octet-stream" }));
  $("download").href = resultUrl;
  $("save-row").hidden = false;
  $("save").hidden = fileHandle === null;
  $("download").focus();
}

// The dialogue, from the checklist.
function startDialogue() {
  state = "dialogue";
  core.dialogueStart();
  $("console").textContent = shown(text());
}

// One key at the console, handed to the core's dialogue: any key goes on
// at the checklist; at the menu only "1" to "6" choose, and any other key,
// one without a character included, brings the menu back.
function key(event) {
  if (state !== "dialogue" || !core.dialogueWaiting()) return;
  if (["Shift", "Control", "Alt", "Meta", "AltGraph", "CapsLock", "Tab"].includes(event.key)) {
    return;
  }
  if (event.ctrlKey || event.metaKey) return;
  event.preventDefault();
  let code = -1;
  if (event.key === "Enter") code = 0x0d;
  else if (event.key === "Escape") code = 0x1b;
  else if (event.key === "Backspace") code = 0x08;
  else if (event.key.length === 1) code = event.key.charCodeAt(0);
  // Printable ASCII is echoed, as on a terminal.
  const echo = code >= 0x20 && code < 0x7f ? String.fromCharCode(code) : "";
  // A key without a character code (a cursor or function key) is one key.
  const withCharacter = code >= 0 && code < 256;
  core.dialogueKey(withCharacter ? code : 0, withCharacter);
  const consoleBox = $("console");
  consoleBox.textContent += echo;
  if (core.dialogueWaiting()) {
    consoleBox.textContent += shown(text());
    return;
  }
  consoleBox.textContent += "\n";
  change(core.dialogueFormat());
}

function chosen(bytes, name, handle) {
  original = bytes;
  fileHandle = handle;
  $("chosen").textContent = `${name}: ${bytes.length.toLocaleString("en")} bytes, read on this computer`;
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

async function readFile(file, handle) {
  const bytes = new Uint8Array(await file.arrayBuffer());
  chosen(bytes, file.name, handle);
}

async function save() {
  try {
    const writable = await fileHandle.createWritable();
    await writable.write(result);
    await writable.close();
    $("message").textContent = "";
    $("outcome").textContent += `Saved over ${fileHandle.name}.\n`;
  } catch (error) {
    say(`${setFileName}: not saved: ${error.message}; the file is as it was`);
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
    button.textContent = words;
    button.addEventListener("click", () => change(format));
    buttons.append(button);
    select.append(new Option(words, String(format), false, format === 2));
  }
  select.append(new Option("Turn back to 80 columns", "0"));
  select.addEventListener("change", showPreview);
  $("console").addEventListener("keydown", key);
  $("undo").addEventListener("click", () => change(0));
  $("by-mode").addEventListener("click", () => {
    const target = modeByNumber();
    if (target !== null) change(target);
  });
  $("save").addEventListener("click", save);
  $("file").addEventListener("change", (event) => {
    const file = event.target.files[0];
    if (file) readFile(file, null);
  });
  const drop = $("drop");
  document.addEventListener("dragover", (event) => {
    event.preventDefault();
    drop.classList.add("over");
  });
  document.addEventListener("dragleave", () => drop.classList.remove("over"));
  document.addEventListener("drop", (event) => {
    event.preventDefault();
    drop.classList.remove("over");
    const file = event.dataTransfer.files[0];
    if (file) readFile(file, null);
  });
  if ("showOpenFilePicker" in window) {
    $("open-row").hidden = false;
    $("open").addEventListener("click", async () => {
      try {
        const [handle] = await window.showOpenFilePicker();
        await readFile(await handle.getFile(), handle);
      } catch (error) {
        if (error.name !== "AbortError") say(`${setFileName}: cannot open: ${error.message}`);
      }
    });
  }
}

start().catch((error) => say(`trelvan: cannot start: ${error.message}`));
