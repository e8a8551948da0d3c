// SPDX-License-Identifier: MIT
// The web page in Debian's Chromium, as a person uses it: opened from disk,
// given a file, answered with keys and buttons, its download taken. What it
// writes and says is compared with the host program's for the same files.
//
//   node --test tests/web/
//
// from anywhere: the page, the program and the sample maker are looked for
// in the repository's build-web/ and build/ unless TRELVAN_PAGE,
// TRELVAN_BINARY and TRELVAN_MAKE_SAMPLE name them.
import { after, before, test } from "node:test";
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
const BROWSER = process.env.TRELVAN_CHROMIUM ?? "/usr/bin/chromium";
const SHOTS = process.env.TRELVAN_SCREENSHOTS;
const PAGE_URL = pathToFileURL(PAGE).href;

const scratch = fs.mkdtempSync(path.join(os.tmpdir(), "trelvan-page-"));
const downloads = path.join(scratch, "downloads");
let browser, page, session;
const requests = [];
const completed = new Map();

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

const textOf = (selector) => page.$eval(selector, (e) => e.textContent);

// Clicks the download link and returns the bytes that land.
async function download() {
  const before = new Set(completed.keys());
  await page.click("#download");
  const deadline = Date.now() + 20000;
  for (;;) {
    const guid = [...completed.keys()].find((g) => !before.has(g));
    if (guid !== undefined) return fs.readFileSync(path.join(downloads, guid));
    if (Date.now() > deadline) throw new Error("no download");
    await new Promise((r) => setTimeout(r, 50));
  }
}

// The host's message as the page words it: without "trelvan: ", and with
// the page's way of turning a file back.
function hostWords(err) {
  return err
    .trim()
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
  assert.equal(await textOf("#check"), host(bytes, ["--check"]).out, `${label}: --check`);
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
    assert.equal(await textOf("#after"), host(expected.file, ["--check"]).out, `${label}: --check after`);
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

before(async () => {
  fs.mkdirSync(downloads);
  browser = await puppeteer.launch({
    executablePath: BROWSER,
    headless: true,
    userDataDir: path.join(scratch, "profile"),
    // Chromium will not start as root without its sandbox off; a user's
    // browser keeps it.
    args: [
      ...(process.getuid?.() === 0 ? ["--no-sandbox"] : []),
      "--disable-gpu",
      "--disable-background-networking",
      "--disable-component-update",
      "--disable-sync",
      "--no-first-run",
    ],
  });
  page = await browser.newPage();
  page.on("request", (request) => requests.push(request.url()));
  page.on("pageerror", (error) => {
    throw error;
  });
  session = await browser.target().createCDPSession();
  await session.send("Browser.setDownloadBehavior", {
    behavior: "allowAndName",
    downloadPath: downloads,
    eventsEnabled: true,
  });
  session.on("Browser.downloadProgress", (event) => {
    if (event.state === "completed") completed.set(event.guid, true);
  });
  await page.goto(PAGE_URL);
});

after(async () => {
  await browser?.close();
  fs.rmSync(scratch, { recursive: true, force: true });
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
  await page.evaluate((bytes) => {
    const data = new DataTransfer();
    data.items.add(new File([new Uint8Array(bytes)], "123.set"));
    document.body.dispatchEvent(new DragEvent("drop", { dataTransfer: data, bubbles: true }));
  }, [...base]);
  await page.waitForSelector("#dialogue:not([hidden])");
  assert.equal(await textOf("#check"), host(base, ["--check"]).out);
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
    assert.equal(await textOf("#outcome"), " Installed Successfully\n");
  }
});

test("screenshots at 400 and 1600 pixels wide", async () => {
  if (!SHOTS) return;
  fs.mkdirSync(SHOTS, { recursive: true });
  const converted = host(sample(), ["--format", "1"]).file;
  for (const width of [400, 1600]) {
    await page.setViewport({ width, height: 900 });
    await give(sample());
    await page.focus("#console");
    await page.keyboard.press("Enter");
    await page.screenshot({ path: path.join(SHOTS, `page-${width}-menu.png`), fullPage: true });
    await page.keyboard.press("2");
    await page.waitForSelector("#save-row:not([hidden])");
    await page.screenshot({ path: path.join(SHOTS, `page-${width}-converted.png`), fullPage: true });
    await give(converted);
    await page.click("#formats button:nth-child(2)");
    await page.screenshot({ path: path.join(SHOTS, `page-${width}-refused.png`), fullPage: true });
  }
});

// Last: every request that the runs above made.
test("the page makes no network request", () => {
  assert.ok(requests.length > 0);
  const others = requests.filter((url) => url !== PAGE_URL && !url.startsWith("blob:"));
  assert.deepEqual(others, []);
});
