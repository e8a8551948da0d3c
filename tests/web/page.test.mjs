// SPDX-License-Identifier: MIT
// The web page in Debian's Chromium and Firefox ESR, as a person uses it:
// opened from disk, given a file, answered with keys and buttons, its
// download taken. What it writes and says is compared with the host
// program's for the same files; axe-core checks it in light and dark, and
// screenshots at 320, 768 and 1600 pixels go to TRELVAN_SCREENSHOTS. A
// browser that is not installed is skipped, and says so.
//
//   node --test tests/web/
//
// from anywhere: the page, the program and the sample maker are looked for
// in the repository's build-web/ and build/ unless TRELVAN_PAGE,
// TRELVAN_BINARY and TRELVAN_MAKE_SAMPLE name them.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync, spawnSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";
import puppeteer from "puppeteer-core";

const ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");
const PAGE = path.resolve(process.env.TRELVAN_PAGE ?? path.join(ROOT, "build-web/trelvan.html"));
const BINARY = path.resolve(process.env.TRELVAN_BINARY ?? path.join(ROOT, "build/trelvan"));
const MAKE_SAMPLE = path.resolve(
  process.env.TRELVAN_MAKE_SAMPLE ?? path.join(ROOT, "build/trelvan_make_sample"),
);
const BROWSERS = [
  { name: "chromium", path: process.env.TRELVAN_CHROMIUM ?? "/usr/bin/chromium" },
  { name: "firefox", path: process.env.TRELVAN_FIREFOX ?? "/usr/bin/firefox-esr" },
];
const SHOTS = process.env.TRELVAN_SCREENSHOTS;
const AXE = fs.readFileSync(
  path.join(path.dirname(fileURLToPath(import.meta.url)), "node_modules/axe-core/axe.min.js"),
  "utf8",
);
const PAGE_URL = pathToFileURL(PAGE).href;

const scratch = fs.mkdtempSync(path.join(os.tmpdir(), "trelvan-page-"));
let browser, page, which;
let downloads;
const requests = [];

// A sample 123.SET from the sample maker.
function sample(realistic = false) {
  const file = path.join(fs.mkdtempSync(path.join(scratch, "s-")), "123.SET");
  execFileSync(MAKE_SAMPLE, realistic ? ["--realistic", file] : [file]);
  return fs.readFileSync(file);
}

// What the host program does with `bytes` as 123.SET, given `args`.
function host(bytes, args) {
  const dir = fs.mkdtempSync(path.join(scratch, "h-"));
  fs.writeFileSync(path.join(dir, "123.SET"), bytes);
  const r = spawnSync(BINARY, args, { cwd: dir, input: "" });
  return {
    status: r.status,
    out: r.stdout.toString("latin1"),
    err: r.stderr.toString("latin1"),
    file: fs.readFileSync(path.join(dir, "123.SET")),
  };
}

// A file given to the page as a person does, through its file input.
async function give(bytes) {
  const file = path.join(fs.mkdtempSync(path.join(scratch, "g-")), "123.SET");
  fs.writeFileSync(file, bytes);
  await page.reload();
  await page.waitForSelector("#open-row:not([hidden]), #file");
  const input = await page.$("#file");
  await input.uploadFile(file);
  await page.waitForSelector("#dialogue:not([hidden])");
}

// Files of these names, each holding `bytes`, dropped on the page as from
// a file manager.
async function drop(bytes, names) {
  await page.evaluate(
    (content, all) => {
      const data = new DataTransfer();
      for (const name of all) data.items.add(new File([new Uint8Array(content)], name));
      document.body.dispatchEvent(new DragEvent("drop", { dataTransfer: data, bubbles: true }));
    },
    [...bytes],
    names,
  );
}

const textOf = (selector) => page.$eval(selector, (e) => e.textContent);

// Clicks the download link and returns the bytes that land, once the
// browser has finished writing them (Chromium's .crdownload, Firefox's
// .part).
async function download() {
  for (const name of fs.readdirSync(downloads)) fs.rmSync(path.join(downloads, name));
  await page.click("#download");
  const deadline = Date.now() + 20000;
  let last = -1;
  for (;;) {
    const names = fs.readdirSync(downloads);
    const done = names.filter((n) => !n.endsWith(".crdownload") && !n.endsWith(".part"));
    if (done.length === 1 && names.length === 1) {
      const file = path.join(downloads, done[0]);
      const size = fs.statSync(file).size;
      if (size === last) return fs.readFileSync(file);
      last = size;
    }
    if (Date.now() > deadline) throw new Error(`no download: ${names}`);
    await new Promise((r) => setTimeout(r, 100));
  }
}

// The host's --check without its verdict line, which the page shows apart,
// and that line.
function verdictAt(lines) {
  const start = lines.findIndex((line, i) => i > 0 && line.startsWith("123.SET: "));
  let end = start + 1;
  while (end < lines.length && lines[end].startsWith("  ")) end++;
  return [start, end];
}
function placesOf(check) {
  const lines = check.split("\n");
  const [start, end] = verdictAt(lines);
  lines.splice(start, end - start);
  return lines.join("\n");
}
// The verdict on one line, as the page shows it; the host wraps it to fit
// a screen.
function verdictOf(check) {
  const lines = check.split("\n");
  const [start, end] = verdictAt(lines);
  return lines.slice(start, end).join("\n").replace(/\n  /g, " ");
}

// The host's message as the page words it: without "trelvan: ", and with
// the page's way of turning a file back.
function hostWords(err) {
  return err
    .trim()
    .replace(/\n  /g, " ")
    .replace(/^trelvan: /, "")
    .replace("run 'trelvan --undo' first", 'turn it back with "Turn back to 80 columns" first');
}

// The page's result for a format button (0: "Turn back to 80 columns"; a
// { mode, rows } pair: the fields of a mode by number), against the host's
// with the same file.
async function expectSameAsHost(bytes, format, label) {
  const byNumber = typeof format === "object";
  const args = byNumber
    ? [`--mode=${format.mode}`, `--rows=${format.rows}`]
    : format === 0
      ? ["--undo"]
      : ["--format", String(format)];
  const expected = host(bytes, args);
  await give(bytes);
  const check = host(bytes, ["--check"]).out;
  assert.equal(await textOf("#check"), placesOf(check), `${label}: --check`);
  assert.equal(await textOf("#verdict"), verdictOf(check), `${label}: the verdict`);
  if (format === 0) {
    // Turning back is offered only where the file holds converted places,
    // the only files that the host program turns back.
    if (await page.$eval("#undo-row", (e) => e.hidden)) {
      assert.equal(expected.status, 3, `${label}: trelvan --undo turns it back`);
      return expected;
    }
    await page.click("#undo");
  } else if (byNumber) {
    await page.type("#mode", format.mode);
    await page.type("#rows", format.rows);
    await page.click("#by-mode");
  } else {
    await page.click(`#formats button:nth-child(${format})`);
  }
  await page.waitForSelector("#result:not([hidden])");
  if (expected.status === 0) {
    const got = await download();
    assert.ok(got.equals(expected.file), `${label}: the download is what trelvan ${args.join(" ")} writes`);
    const after = host(expected.file, ["--check"]).out;
    assert.equal(await textOf("#after"), placesOf(after), `${label}: --check after`);
    assert.match(await textOf("#outcome"), new RegExp(`: ${verdictOf(after).replace(/[()]/g, "\\$&")}$`));
    if (expected.err !== "") assert.equal(await textOf("#message"), hostWords(expected.err));
  } else {
    assert.equal(expected.status, 3, `${label}: ${expected.err}`);
    assert.equal(await textOf("#message"), hostWords(expected.err), label);
    assert.equal(await page.$eval("#save-row", (e) => e.hidden), true, `${label}: nothing to download`);
  }
  return expected;
}

// Random images: the sample with places moved, cut, converted and
// disturbed, seeded so that a failure can be run again.
function randomImages(count, seed) {
  let state = seed;
  const next = (n) => {
    state = (state * 1103515245 + 12345) & 0x7fffffff;
    return state % n;
  };
  const base = sample(true);
  const converted = host(base, ["--format", "2"]).file;
  const images = [];
  for (let i = 0; i < count; i++) {
    const image = Buffer.from(next(3) === 0 ? converted : base);
    for (let n = next(6); n > 0; n--) {
      const from = next(image.length - 32);
      const to = next(image.length - 32);
      image.copy(image, to, from, from + 16 + next(16));
    }
    if (next(2) === 0) image[next(image.length)] ^= 1 << next(8);
    images.push(image);
  }
  return images;
}

// Starts `which` browser on the page, downloads going to a folder of its
// own.
async function launch(dark = false) {
  downloads = fs.mkdtempSync(path.join(scratch, `downloads-${which.name}-`));
  const options = {
    executablePath: which.path,
    headless: true,
    userDataDir: fs.mkdtempSync(path.join(scratch, `profile-${which.name}-`)),
  };
  if (which.name === "firefox") {
    options.browser = "firefox";
    options.extraPrefsFirefox = {
      "browser.download.dir": downloads,
      "browser.download.folderList": 2,
      "browser.download.useDownloadDir": true,
      "browser.download.always_ask_before_handling_new_types": false,
      "browser.helperApps.neverAsk.saveToDisk": "application/octet-stream",
      // Firefox takes its colour scheme from here, not from the protocol.
      "layout.css.prefers-color-scheme.content-override": dark ? 0 : 1,
    };
  } else {
    // Chromium will not start as root without its sandbox off; a user's
    // browser keeps it.
    options.args = [
      ...(process.getuid?.() === 0 ? ["--no-sandbox"] : []),
      "--disable-gpu",
      "--disable-background-networking",
      "--disable-component-update",
      "--disable-sync",
      "--no-first-run",
    ];
  }
  browser = await puppeteer.launch(options);
  page = await browser.newPage();
  page.on("request", (request) => requests.push(request.url()));
  page.on("pageerror", (error) => {
    throw error;
  });
  if (which.name !== "firefox") {
    const session = await browser.target().createCDPSession();
    await session.send("Browser.setDownloadBehavior", { behavior: "allow", downloadPath: downloads });
  }
  await page.goto(PAGE_URL);
}

// The page as axe-core finds it: no violation.
async function expectAccessible(label) {
  await page.evaluate(AXE);
  const found = await page.evaluate(async () => {
    const r = await globalThis.axe.run(document);
    return r.violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(" ")).join(", ")}`);
  });
  assert.deepEqual(found, [], label);
}

after(() => fs.rmSync(scratch, { recursive: true, force: true }));

for (const browserWanted of BROWSERS) {
describe(browserWanted.name, { skip: !fs.existsSync(browserWanted.path) && `${browserWanted.path} is not installed` }, () => {
before(async () => {
  which = browserWanted;
  await launch();
});

after(async () => {
  await browser?.close();
});

test("each format converts as the host program does", async () => {
  const base = sample();
  for (let format = 1; format <= 8; format++) {
    await expectSameAsHost(base, format, `format ${format}`);
  }
  for (const target of [
    { mode: "5A", rows: "30" },
    { mode: "14", rows: "124" },
  ]) {
    await expectSameAsHost(base, target, `mode ${target.mode}`);
    const converted = host(base, [`--mode=${target.mode}`, `--rows=${target.rows}`]).file;
    await expectSameAsHost(converted, 0, `mode ${target.mode} turned back`);
  }
  const realistic = sample(true);
  for (const format of [2, 5]) await expectSameAsHost(realistic, format, `realistic ${format}`);
});

test("short, exact and long files: the tail is kept, a short file grows", async () => {
  const base = sample();
  for (const length of [0, 100, 32767, 32768, 40000]) {
    const bytes = Buffer.alloc(length);
    for (let i = 0; i < length; i++) bytes[i] = i < base.length ? base[i] : 0x41 + (i % 26);
    await expectSameAsHost(bytes, 3, `${length} bytes`);
  }
});

test("random images convert and turn back as the host program does", async () => {
  const images = randomImages(12, 20261223);
  for (let i = 0; i < images.length; i++) {
    await expectSameAsHost(images[i], (i % 6) + 1, `random ${i}`);
    await expectSameAsHost(images[i], 0, `random ${i} turned back`);
  }
});

test("refusals in the host's words", async () => {
  const base = sample();
  const converted = host(base, ["--format", "4"]).file;
  // Converted already: the format is named and turning back is offered.
  const r = await expectSameAsHost(converted, 2, "converted");
  assert.match(r.err, /converted to format 4 already/);
  assert.equal(await page.$eval("#undo-row", (e) => e.hidden), false);
  await expectSameAsHost(converted, 0, "turned back");
  // Converted for one target, no other is converted over it.
  await expectSameAsHost(converted, 8, "converted, then format 8");
  await expectSameAsHost(converted, { mode: "5A", rows: "30" }, "converted, then a mode");
  // Converted twice by an older version: turned back place by place.
  const mixed = Buffer.from(host(base, ["--format", "1"]).file);
  Buffer.from("ABE2F61FCB2EB0509032E4CD10CBE9E6", "hex").copy(mixed, 0x2800);
  const undone = await expectSameAsHost(mixed, 0, "mixed turned back");
  assert.match(undone.out, /place by place/);
  // Fields that hold no mode or rows: the program's refusal.
  await give(base);
  await page.type("#mode", "13");
  await page.type("#rows", "30");
  await page.click("#by-mode");
  assert.equal(await textOf("#message"), "invalid mode '13': choose a hexadecimal mode from 14 to 7F");
  await page.$eval("#mode", (e) => (e.value = "55"));
  await page.$eval("#rows", (e) => (e.value = "200"));
  await page.click("#by-mode");
  assert.equal(await textOf("#message"), "invalid rows '200': choose 25 to 124");
  // Other drivers, an empty file, nothing to turn back.
  await expectSameAsHost(Buffer.alloc(32768, 0x61), 1, "no drivers");
  await expectSameAsHost(Buffer.alloc(0), 1, "empty");
  // Nothing to turn back: not offered.
  await expectSameAsHost(base, 0, "nothing to undo");
  assert.equal(await page.$eval("#undo-row", (e) => e.hidden), true);
  // An incomplete set converts what it holds, with the host's warning.
  const partial = Buffer.from(base);
  partial.fill(0x71, 0xd00, 0xd10);
  const warned = await expectSameAsHost(partial, 6, "incomplete");
  assert.match(warned.err, /warning: these places/);
});

// A file dropped on the page, as from a file manager.
test("a dropped file is taken as a chosen one", async () => {
  const base = sample();
  await page.reload();
  await page.waitForSelector("#file");
  await drop(base, ["123.set"]);
  await page.waitForSelector("#dialogue:not([hidden])");
  assert.equal(await textOf("#check"), placesOf(host(base, ["--check"]).out));
  await page.click("#formats button:nth-child(1)");
  assert.ok((await download()).equals(host(base, ["--format", "1"]).file));
});

test("the preview is the host's dry run", async () => {
  const base = sample(true);
  await give(base);
  for (const format of [2, 5]) {
    await page.select("#preview-format", String(format));
    assert.equal(await textOf("#preview"), host(base, ["--dry-run", "--format", String(format)]).out);
  }
  const converted = host(base, ["--format", "3"]).file;
  await give(converted);
  await page.select("#preview-format", "0");
  assert.equal(await textOf("#preview"), host(converted, ["--dry-run", "--undo"]).out);
});

// Keys as the dialogue takes them: any key at the checklist, then "1" to
// "6"; every other key, one without a character too, shows the menu again.
test("keys answer by the key rule", async () => {
  const base = sample();
  const menuEnd = "(mode 51 hex)";
  const cases = [
    { keys: ["Enter", "2"], format: 2, menus: 1 },
    { keys: ["x", "7", "Escape", "0", "Enter", "3"], format: 3, menus: 5 },
    { keys: ["F1", "F1", "ArrowUp", "5"], format: 5, menus: 3 },
  ];
  for (const c of cases) {
    await give(base);
    await page.focus("#console");
    for (const key of c.keys) await page.keyboard.press(key);
    await page.waitForSelector("#save-row:not([hidden])");
    const shown = await textOf("#console");
    assert.equal(shown.split(menuEnd).length - 1, c.menus, shown);
    assert.ok((await download()).equals(host(base, ["--format", String(c.format)]).file));
    assert.match(await textOf("#outcome"), new RegExp(`^Converted: .*format ${c.format} `));
  }
});

test("no sideways scroll at 320 pixels, screenshots at 320, 768 and 1600", async () => {
  const converted = host(sample(), ["--format", "1"]).file;
  if (SHOTS) fs.mkdirSync(SHOTS, { recursive: true });
  const shot = async (name) => {
    if (SHOTS) await page.screenshot({ path: path.join(SHOTS, `page-${which.name}-${name}.png`), fullPage: true });
  };
  for (const width of [320, 768, 1600]) {
    await page.setViewport({ width, height: 900 });
    await give(sample());
    const wide = await page.evaluate(() => document.documentElement.scrollWidth);
    assert.ok(wide <= width, `${width}: the page is ${wide} pixels wide`);
    await page.focus("#console");
    await page.keyboard.press("Enter");
    await shot(`${width}-menu`);
    await page.keyboard.press("2");
    await page.waitForSelector("#save-row:not([hidden])");
    await shot(`${width}-converted`);
    await give(converted);
    await page.click("#formats button:nth-child(2)");
    await shot(`${width}-refused`);
  }
  await page.setViewport({ width: 1280, height: 900 });
});

test("axe-core finds no violation, in light and in dark", async () => {
  const base = sample();
  for (const scheme of ["light", "dark"]) {
    if (which.name === "firefox") {
      await browser.close();
      await launch(scheme === "dark");
    } else {
      await page.emulateMediaFeatures([{ name: "prefers-color-scheme", value: scheme }]);
      await page.reload();
    }
    assert.equal(
      await page.evaluate(() => matchMedia("(prefers-color-scheme: dark)").matches),
      scheme === "dark",
    );
    await expectAccessible(`${scheme}: the empty page`);
    await give(base);
    await expectAccessible(`${scheme}: a file given`);
    await page.click("#formats button:nth-child(7)");
    await page.waitForSelector("#save-row:not([hidden])");
    await expectAccessible(`${scheme}: converted`);
    if (SHOTS && scheme === "dark") {
      await page.screenshot({ path: path.join(SHOTS, `page-${which.name}-dark.png`), fullPage: true });
    }
  }
  if (which.name === "firefox") {
    await browser.close();
    await launch();
  } else {
    await page.emulateMediaFeatures([{ name: "prefers-color-scheme", value: "light" }]);
  }
});

test("keys as the programs take them, and the console as a person sees it", async () => {
  const base = sample();
  // Alt+2 and Tab are one refused key each; Shift+Tab leaves the box.
  await give(base);
  await page.focus("#console");
  await page.keyboard.press("Enter");
  await page.keyboard.down("Alt");
  await page.keyboard.press("2");
  await page.keyboard.up("Alt");
  await page.keyboard.press("Tab");
  assert.equal(await page.evaluate(() => document.activeElement.id), "console");
  assert.equal((await textOf("#console")).split("(mode 51 hex)").length - 1, 3);
  assert.equal(await page.$eval("#result", (e) => e.hidden), true);
  await page.keyboard.down("Shift");
  await page.keyboard.press("Tab");
  await page.keyboard.up("Shift");
  assert.notEqual(await page.evaluate(() => document.activeElement.id), "console");
  // Its newest lines stay in view, however many keys came.
  await page.focus("#console");
  for (let i = 0; i < 30; i++) await page.keyboard.press("x");
  const inView = await page.$eval("#console", (e) => e.scrollTop + e.clientHeight >= e.scrollHeight - 2);
  assert.ok(inView, "the console shows its newest line");
  // A button ends the console's dialogue, visibly; its keys do nothing more.
  await page.click("#formats button:nth-child(7)");
  // The result has the focus, and says what to do next.
  assert.equal(await page.evaluate(() => document.activeElement.id), "done");
  assert.match(await textOf("#console"), /the dialogue is over/);
  const before = await textOf("#console");
  await page.focus("#console");
  await page.keyboard.press("3");
  assert.equal(await textOf("#console"), before);
  assert.match(await textOf("#save-row"), /Put it in place of the old 123\.SET/);
  assert.match(await textOf("#save-row"), /DOSBox, as installed/);
  // A refusal has it too.
  await give(host(base, ["--format", "7"]).file);
  await page.click("#formats button:nth-child(8)");
  assert.equal(await page.evaluate(() => document.activeElement.id), "message");
});

test("files that cannot be taken get a clear word", async () => {
  const base = sample();
  await page.reload();
  await page.waitForSelector("#file");
  // Two files at once: neither is taken.
  await drop(base, ["123.SET", "other.SET"]);
  assert.equal(await textOf("#file-problem"), "2 files were given: give one, 123.SET");
  assert.equal(await page.$eval("#holds", (e) => e.hidden), true);
  // One that cannot be read, as a dropped folder cannot.
  await page.evaluate(() => {
    const file = new File(["x"], "lotus");
    Object.defineProperty(file, "arrayBuffer", {
      value: () => Promise.reject(new DOMException("folder", "NotReadableError")),
    });
    document.body.dispatchEvent(
      Object.assign(new Event("drop", { bubbles: true }), { dataTransfer: { files: [file] } }),
    );
  });
  await page.waitForFunction(() => document.getElementById("file-problem").textContent !== "" &&
    document.getElementById("file-problem").textContent.startsWith("lotus:"));
  assert.match(await textOf("#file-problem"), /^lotus: it cannot be read .*choose the file 123\.SET itself$/);
  // The same file chosen again after it changed is read anew.
  const file = path.join(fs.mkdtempSync(path.join(scratch, "again-")), "123.SET");
  fs.writeFileSync(file, base);
  const input = await page.$("#file");
  await input.uploadFile(file);
  await page.waitForSelector("#dialogue:not([hidden])");
  fs.writeFileSync(file, host(base, ["--format", "2"]).file);
  await input.uploadFile(file);
  await page.waitForFunction(() => /format 2/.test(document.getElementById("verdict").textContent));
  // A file of one byte is "1 byte".
  fs.writeFileSync(file, Buffer.from("x"));
  await input.uploadFile(file);
  await page.waitForFunction(() => /1 byte,/.test(document.getElementById("chosen").textContent));
});

// Last: every request that the runs above made.
test("the page makes no network request", () => {
  assert.ok(requests.length > 0);
  // blob: and data: URLs are the page's own bytes (Firefox shows its
  // built-in fonts as data:), nothing fetched.
  const others = requests.filter(
    (url) => url !== PAGE_URL && !url.startsWith("blob:") && !url.startsWith("data:"),
  );
  assert.deepEqual(others, []);
});
});
}
