// SPDX-License-Identifier: MIT
// The web page in Debian's Chromium and Firefox ESR, as a person uses it:
// opened from disk, given a file, answered with keys and buttons, its
// download taken. What it writes and says is compared with the host
// program's for the same files; axe-core checks it in light and dark, and
// screenshots at 320, 768 and 1366 pixels go to TRELVAN_SCREENSHOTS.
//
//   node --test tests/web/
//
// from anywhere (harness.mjs says where the page and programs are looked
// for).
import { test } from "node:test";
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import {
  browser,
  download,
  drop,
  expectAccessible,
  expectSameAsHost,
  give,
  host,
  inEachBrowser,
  launch,
  page,
  PAGE_URL,
  placesOf,
  randomImages,
  requests,
  sample,
  scratch,
  SHOTS,
  textOf,
  which,
} from "./harness.mjs";

inEachBrowser(() => {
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
  // The next step looks a mode by number up in the table of displays, as it
  // does a format.
  await expectSameAsHost(base, { mode: "19", rows: "25" }, "mode 19");
  assert.match(await textOf("#next-emulator"), /^Set machine=svga_et4000/);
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
  assert.equal(await textOf("#mode-problem"), "invalid mode '13': choose a hexadecimal mode from 14 to 7F");
  await page.$eval("#mode", (e) => (e.value = "55"));
  await page.$eval("#rows", (e) => (e.value = "200"));
  await page.click("#by-mode");
  assert.equal(await textOf("#mode-problem"), "");
  assert.equal(await textOf("#rows-problem"), "invalid rows '200': choose 25 to 124");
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

test("no sideways scroll at 320 pixels, screenshots at 320, 768 and 1366", async () => {
  const converted = host(sample(), ["--format", "1"]).file;
  if (SHOTS) fs.mkdirSync(SHOTS, { recursive: true });
  const shot = async (name) => {
    if (SHOTS) await page.screenshot({ path: path.join(SHOTS, `page-${which.name}-${name}.png`), fullPage: true });
  };
  for (const width of [320, 768, 1366]) {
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
  // Alt+2 and F1 are one refused key each.
  await give(base);
  await page.focus("#console");
  await page.keyboard.press("Enter");
  await page.keyboard.down("Alt");
  await page.keyboard.press("2");
  await page.keyboard.up("Alt");
  await page.keyboard.press("F1");
  assert.equal(await page.evaluate(() => document.activeElement.id), "console");
  assert.equal((await textOf("#console")).split("(mode 51 hex)").length - 1, 3);
  assert.equal(await page.$eval("#result", (e) => e.hidden), true);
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
