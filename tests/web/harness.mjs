// SPDX-License-Identifier: MIT
// What the page's tests share: Debian's Chromium and Firefox ESR driven by
// puppeteer-core, the page opened from disk and given files as a person
// gives them, the host program and the sample maker run on the same files,
// axe-core. Screenshots go to TRELVAN_SCREENSHOTS when it names a folder.
// A browser that is not installed is skipped, and says so.
//
// The page, the program and the sample maker are looked for in the
// repository's build-web/ and build/ unless TRELVAN_PAGE, TRELVAN_BINARY
// and TRELVAN_MAKE_SAMPLE name them.
import { after, before, describe } from "node:test";
import assert from "node:assert/strict";
import { execFileSync, spawnSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";
import puppeteer from "puppeteer-core";

export const ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");
export const PAGE = path.resolve(process.env.TRELVAN_PAGE ?? path.join(ROOT, "build-web/trelvan.html"));
export const BINARY = path.resolve(process.env.TRELVAN_BINARY ?? path.join(ROOT, "build/trelvan"));
export const MAKE_SAMPLE = path.resolve(
  process.env.TRELVAN_MAKE_SAMPLE ?? path.join(ROOT, "build/trelvan_make_sample"),
);
export const BROWSERS = [
  { name: "chromium", path: process.env.TRELVAN_CHROMIUM ?? "/usr/bin/chromium" },
  { name: "firefox", path: process.env.TRELVAN_FIREFOX ?? "/usr/bin/firefox-esr" },
];
export const SHOTS = process.env.TRELVAN_SCREENSHOTS;
export const AXE = fs.readFileSync(
  path.join(path.dirname(fileURLToPath(import.meta.url)), "node_modules/axe-core/axe.min.js"),
  "utf8",
);
export const PAGE_URL = pathToFileURL(PAGE).href;

export const scratch = fs.mkdtempSync(path.join(os.tmpdir(), "trelvan-page-"));
export let browser, page, which;
export let downloads;
export const requests = [];

// A sample 123.SET from the sample maker.
export function sample(realistic = false) {
  const file = path.join(fs.mkdtempSync(path.join(scratch, "s-")), "123.SET");
  execFileSync(MAKE_SAMPLE, realistic ? ["--realistic", file] : [file]);
  return fs.readFileSync(file);
}

// What the host program does with `bytes` as 123.SET, given `args`.
export function host(bytes, args) {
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
export async function give(bytes) {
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
export async function drop(bytes, names) {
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

export const textOf = (selector) => page.$eval(selector, (e) => e.textContent);

// Clicks the download link and returns the bytes that land, once the
// browser has finished writing them (Chromium's .crdownload, Firefox's
// .part).
export async function download() {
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
export function verdictAt(lines) {
  const start = lines.findIndex((line, i) => i > 0 && line.startsWith("123.SET: "));
  let end = start + 1;
  while (end < lines.length && lines[end].startsWith("  ")) end++;
  return [start, end];
}
export function placesOf(check) {
  const lines = check.split("\n");
  const [start, end] = verdictAt(lines);
  lines.splice(start, end - start);
  return lines.join("\n");
}
// The verdict on one line, as the page shows it; the host wraps it to fit
// a screen.
export function verdictOf(check) {
  const lines = check.split("\n");
  const [start, end] = verdictAt(lines);
  return lines.slice(start, end).join("\n").replace(/\n  /g, " ");
}

// The host's message as the page words it: without "trelvan: ", and with
// the page's way of turning a file back.
export function hostWords(err) {
  return err
    .trim()
    .replace(/\n  /g, " ")
    .replace(/^trelvan: /, "")
    .replace("run 'trelvan --undo' first", 'turn it back with "Turn back to 80 columns" first');
}

// The page's result for a format button (0: "Turn back to 80 columns"; a
// { mode, rows } pair: the fields of a mode by number), against the host's
// with the same file.
export async function expectSameAsHost(bytes, format, label) {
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
export function randomImages(count, seed) {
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
export async function launch(dark = false) {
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
export async function expectAccessible(label) {
  await page.evaluate(AXE);
  const found = await page.evaluate(async () => {
    const r = await globalThis.axe.run(document);
    return r.violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(" ")).join(", ")}`);
  });
  assert.deepEqual(found, [], label);
}

after(() => fs.rmSync(scratch, { recursive: true, force: true }));

// Runs `body`'s tests in each browser that is installed, the page open.
export function inEachBrowser(body) {
  for (const browserWanted of BROWSERS) {
    const skip = !fs.existsSync(browserWanted.path) && `${browserWanted.path} is not installed`;
    describe(browserWanted.name, { skip }, () => {
      before(async () => {
        which = browserWanted;
        await launch();
      });
      after(async () => {
        await browser?.close();
      });
      body();
    });
  }
}
