// SPDX-License-Identifier: MIT
// The page as its users expect it, in Debian's Chromium and Firefox ESR:
// the keyboard leaves the console, the buttons work on the newest bytes,
// what goes wrong comes into view with the focus, the console announces
// only what is new, the reports fit a narrow screen, the controls are big
// enough, the mode and rows fields take what the host takes, and a file
// saved over the opened one is read back.
//
//   node --test tests/web/
import { test } from "node:test";
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import {
  download,
  expectAccessible,
  give,
  host,
  hostWords,
  inEachBrowser,
  page,
  placesOf,
  ROOT,
  sample,
  scratch,
  SHOTS,
  textOf,
  which,
} from "./harness.mjs";

const focused = () => page.evaluate(() => document.activeElement.id);

// Whether the element is wholly inside the window.
const inView = (selector) =>
  page.$eval(selector, (e) => {
    const r = e.getBoundingClientRect();
    return r.height > 0 && r.top >= 0 && r.bottom <= window.innerHeight;
  });

// A report's words, whitespace aside: a narrow box breaks its lines
// elsewhere, never its words.
const words = (text) => text.split(/\s+/).filter((w) => w !== "");

// The preview's words but its bytes, and its bytes and marks in order of
// value: a narrow box shows the bytes of a place in more rows, each new
// row with its arrow.
function previewParts(text) {
  const all = words(text).filter((w) => w !== "->");
  const isByte = (w) => /^([0-9A-F]{2}|\^\^)$/.test(w);
  return { words: all.filter((w) => !isByte(w)), bytes: all.filter(isByte).sort() };
}

async function shot(name, selector = null) {
  if (!SHOTS) return;
  fs.mkdirSync(SHOTS, { recursive: true });
  const file = path.join(SHOTS, `behaviour-${which.name}-${name}.png`);
  if (selector === null) await page.screenshot({ path: file });
  else await (await page.$(selector)).screenshot({ path: file });
}

inEachBrowser(() => {
  test("Tab and Shift+Tab leave the console both ways, and the checklist still waits", async () => {
    await page.setViewport({ width: 1366, height: 900 });
    await give(sample());
    // Forward to the preview's select; back to the button before the box.
    for (const { shift, to } of [
      { shift: false, to: "preview-format" },
      { shift: true, to: "by-mode" },
    ]) {
      await page.focus("#console");
      const before = await textOf("#console");
      if (shift) await page.keyboard.down("Shift");
      await page.keyboard.press("Tab");
      if (shift) await page.keyboard.up("Shift");
      assert.equal(await focused(), to, shift ? "Shift+Tab" : "Tab");
      assert.equal(await textOf("#console"), before, "the checklist did not move on");
    }
    // Every other key still goes to the dialogue.
    await page.focus("#console");
    await page.keyboard.press("x");
    assert.match(await textOf("#console"), /\(mode 51 hex\)/);
  });

  test("the buttons act on the newest bytes, and the download is the newest result", async () => {
    const base = sample();
    const two = host(base, ["--format", "2"]).file;
    const back = host(two, ["--undo"]).file;
    const seven = host(back, ["--format", "7"]).file;
    await give(base);
    await page.click("#formats button:nth-child(2)");
    assert.ok((await download()).equals(two), "format 2");
    // Firefox saves a second download as 123(1).SET: the page says what
    // to do.
    assert.match(await textOf("#saved"), /saved it under another name .*rename it to 123\.SET/);
    await page.click("#undo");
    assert.match(await textOf("#outcome"), /^Turned back: /);
    assert.ok((await download()).equals(back), "turned back");
    // The file turned back converts at once.
    await page.click("#formats button:nth-child(7)");
    assert.equal(await textOf("#message"), "");
    assert.ok((await download()).equals(seven), "format 7 after turning back");
    // What it holds, what may be turned back and the preview follow.
    assert.equal(await textOf("#check"), placesOf(host(seven, ["--check"]).out));
    assert.equal(await page.$eval("#undo-row", (e) => e.hidden), false);
    await page.select("#preview-format", "0");
    assert.equal(await textOf("#preview"), host(seven, ["--dry-run", "--undo"]).out);
    // A refusal leaves the newest result to download.
    await page.click("#formats button:nth-child(8)");
    assert.match(await textOf("#message"), /converted to format 7 already/);
    assert.ok((await download()).equals(seven), "still format 7 after a refusal");
    assert.match(await textOf("#newest"), /download is always the newest result/);
  });

  test("warnings and refusals come into view and take the focus", async () => {
    const base = sample();
    const partial = Buffer.from(base);
    partial.fill(0x71, 0xd00, 0xd10);
    const typeAndEnter = (mode, rows) => async () => {
      await page.type("#mode", mode);
      await page.type("#rows", rows);
      await page.keyboard.press("Enter");
    };
    const cases = [
      {
        label: "a warning",
        bytes: partial,
        act: () => page.click("#formats button:nth-child(6)"),
        shown: "#message",
        focus: "message",
        says: /^123\.SET: warning: these places of the 80-column drivers were not found/,
      },
      {
        label: "a refusal",
        bytes: host(base, ["--format", "4"]).file,
        act: () => page.click("#formats button:nth-child(2)"),
        shown: "#message",
        focus: "message",
        says: /converted to format 4 already/,
      },
      {
        label: "the mode's refusal",
        bytes: base,
        act: typeAndEnter("13", "30"),
        shown: "#mode-problem",
        focus: "mode",
        says: /^invalid mode '13'/,
      },
      {
        label: "the rows' refusal",
        bytes: base,
        act: typeAndEnter("55", "2"),
        shown: "#rows-problem",
        focus: "rows",
        says: /^invalid rows '2'/,
      },
    ];
    await page.setViewport({ width: 320, height: 640 });
    for (const c of cases) {
      await give(c.bytes);
      await page.evaluate(() => window.scrollTo(0, 0));
      await c.act();
      assert.match(await textOf(c.shown), c.says, c.label);
      assert.equal(await focused(), c.focus, `${c.label}: the focus`);
      assert.ok(await inView(c.shown), `${c.label}: in view`);
      await shot(`320-${c.label.replace(/\W+/g, "-")}`);
    }
    await expectAccessible("a field refused");
    // A field's refusal stands beside it, the other field's is empty.
    assert.equal(await page.$eval("#rows-problem", (e) => e.closest(".field").querySelector("input").id), "rows");
    assert.equal(await textOf("#mode-problem"), "");
    // After a warning, the next steps do not promise that the format shows.
    await give(partial);
    await page.click("#formats button:nth-child(7)");
    assert.match(await textOf("#next-emulator"), /may not show this format right/);
    await page.setViewport({ width: 1366, height: 900 });
  });

  test("the console announces only what is new, and the verdict takes the focus", async () => {
    await page.setViewport({ width: 1366, height: 900 });
    await give(sample());
    assert.equal(await focused(), "verdict");
    assert.equal(await textOf("#verdict"), "123.SET: ready to convert");
    await page.evaluate(() => {
      window.consoleChanges = [];
      new MutationObserver((records) => {
        for (const r of records) {
          window.consoleChanges.push({
            type: r.type,
            added: [...r.addedNodes].map((n) => n.textContent),
            removed: r.removedNodes.length,
          });
        }
      }).observe(document.getElementById("console"), {
        childList: true,
        characterData: true,
        subtree: true,
      });
    });
    await page.focus("#console");
    for (const key of ["Enter", "x", "F1", "4"]) {
      const before = await textOf("#console");
      await page.evaluate(() => (window.consoleChanges = []));
      await page.keyboard.press(key);
      const changes = await page.evaluate(() => window.consoleChanges);
      const added = changes.flatMap((c) => c.added).join("");
      assert.ok(added !== "", `${key}: something new`);
      assert.deepEqual(
        changes.filter((c) => c.type !== "childList" || c.removed !== 0),
        [],
        `${key}: nothing said before is changed`,
      );
      assert.equal(await textOf("#console"), before + added, key);
    }
  });

  test("at 320 pixels the reports fit their box, broken at its width by the core", async () => {
    const base = sample(true);
    const two = host(base, ["--format", "2"]).file;
    const reports = ["#check", "#after", "#preview"];
    await page.setViewport({ width: 1366, height: 900 });
    await give(base);
    await page.click("#formats button:nth-child(2)");
    await page.select("#preview-format", "0");
    const wide = {
      "#check": placesOf(host(two, ["--check"]).out),
      "#after": placesOf(host(two, ["--check"]).out),
      "#preview": host(two, ["--dry-run", "--undo"]).out,
    };
    for (const r of reports) assert.equal(await textOf(r), wide[r], `${r} at 1366`);
    // Narrower, without opening the file again.
    await page.setViewport({ width: 320, height: 900 });
    await page.waitForFunction(() => document.getElementById("check").textContent.includes("\n   "));
    for (const r of reports) {
      const [scroll, client] = await page.$eval(r, (e) => [e.scrollWidth, e.clientWidth]);
      assert.ok(scroll <= client, `${r}: ${scroll} pixels of text in a box of ${client}`);
    }
    for (const r of ["#check", "#after"]) {
      assert.deepEqual(words(await textOf(r)), words(wide[r]), `${r}: every state whole`);
    }
    assert.deepEqual(previewParts(await textOf("#preview")), previewParts(wide["#preview"]));
    // The console breaks its lines too.
    const [scroll, client] = await page.$eval("#console", (e) => [e.scrollWidth, e.clientWidth]);
    assert.ok(scroll <= client, `the console: ${scroll} in ${client}`);
    await shot("320-check", "#holds");
    await shot("320-preview", "#preview");
    await page.setViewport({ width: 1366, height: 900 });
  });

  test("every control is at least 24 by 24 pixels, and the download is a button", async () => {
    const converted = host(sample(), ["--format", "7"]).file;
    for (const width of [320, 1366]) {
      await page.setViewport({ width, height: 900 });
      await give(converted);
      await page.click("#undo");
      await page.click("#licence summary");
      const small = await page.evaluate(() =>
        [...document.querySelectorAll("button, input, select, summary, a[href], [tabindex]")]
          .filter((e) => e.getClientRects().length > 0 && e.tabIndex >= 0)
          .map((e) => {
            const r = e.getBoundingClientRect();
            return { control: e.id || e.tagName, width: r.width, height: r.height };
          })
          .filter((r) => r.width < 24 || r.height < 24),
      );
      assert.deepEqual(small, [], `at ${width}`);
      assert.equal(await page.$eval("#download", (e) => e.tagName), "BUTTON");
      await expectAccessible(`the licence open at ${width}`);
      await shot(`${width}-controls`);
    }
  });

  test("the mode and rows fields take exactly what the host takes", async () => {
    const base = sample();
    const cases = [
      // Beyond ASCII: refused whole, never read as its low bytes (55h).
      { mode: "ＵＵ", rows: "30" },
      { mode: "Ե5", rows: "30" },
      { mode: "5A", rows: "３０" },
      // Spaces are the text's own.
      { mode: " 55", rows: "30" },
      { mode: "55 ", rows: "30" },
      { mode: "5A", rows: " 30" },
      // Nothing cuts a text to a shorter one that would be taken.
      { mode: "55hh", rows: "30" },
      { mode: "5A", rows: "300" },
      { mode: "x".repeat(3000), rows: "30", paste: true },
      { mode: "", rows: "30" },
      // Taken.
      { mode: "55h", rows: "30" },
      { mode: "5a", rows: "124" },
    ];
    for (const c of cases) {
      const label = `mode '${c.mode.slice(0, 8)}', rows '${c.rows}'`;
      const expected = host(base, [`--mode=${c.mode}`, `--rows=${c.rows}`]);
      await give(base);
      if (c.paste) {
        await page.$eval("#mode", (e, v) => (e.value = v), c.mode);
      } else if (c.mode !== "") {
        await page.type("#mode", c.mode);
      }
      await page.type("#rows", c.rows);
      assert.equal(await page.$eval("#mode", (e) => e.value), c.mode, `${label}: as typed`);
      // Enter in a field converts.
      await page.keyboard.press("Enter");
      if (expected.status === 0) {
        await page.waitForSelector("#save-row:not([hidden])");
        assert.ok((await download()).equals(expected.file), label);
        assert.equal((await textOf("#mode-problem")) + (await textOf("#rows-problem")), "", label);
        continue;
      }
      assert.equal(expected.status, 2, `${label}: ${expected.err}`);
      // The host's words as its terminal shows them, in UTF-8.
      const said = hostWords(Buffer.from(expected.err, "latin1").toString("utf8").split("\nTry ")[0]);
      const field = said.startsWith("invalid mode") ? "#mode-problem" : "#rows-problem";
      const shown = await textOf(field);
      // The host breaks a long word to fit its screen.
      if (c.paste) assert.equal(shown.replace(/\s/g, ""), said.replace(/\s/g, ""), label);
      else assert.equal(shown, said, label);
      assert.equal(await page.$eval("#result", (e) => e.hidden), true, `${label}: nothing converted`);
    }
  });

  test("the licence is on the page", async () => {
    await page.reload();
    const licence = fs.readFileSync(path.join(ROOT, "LICENSE"), "utf8");
    await page.click("#licence summary");
    assert.equal(await page.$eval("#licence", (e) => e.open), true);
    const shown = await page.$eval("#licence .licence", (e) => e.innerText);
    assert.equal(shown.replace(/\s+/g, " ").trim(), licence.replace(/\s+/g, " ").trim());
  });

  // The browser's file picker cannot be driven here: a picker of the
  // test's own gives the page a handle on a real file in a temporary
  // folder, which another program may change between the page's write
  // and its reading back.
  test("Save over the opened 123.SET says saved only after reading it back", async () => {
    const base = sample();
    const seven = host(base, ["--format", "7"]).file;
    const file = path.join(fs.mkdtempSync(path.join(scratch, "save-")), "123.SET");
    const advice = "; open it here again to see what it holds, and convert it again";
    const changed = (holds) =>
      `: another program changed 123.SET while trelvan wrote it, or it was not written whole; it holds now: ${holds}${advice}`;
    const cases = [
      { label: "read back whole", meddle: () => {} },
      {
        label: "emptied",
        meddle: () => fs.writeFileSync(file, Buffer.alloc(0)),
        says: `123.SET: read back after it was written, it is 0 bytes, not the new file's 32768${changed("empty: it holds no drivers")}`,
      },
      {
        label: "the old bytes written back",
        meddle: () => fs.writeFileSync(file, base),
        says: `123.SET: read back after it was written, its first 32768 bytes are not the new file's${changed("ready to convert")}`,
      },
      {
        label: "gone",
        meddle: () => fs.rmSync(file),
        says: `123.SET: written, but it cannot be read back, so it may not hold the new file${advice}`,
      },
    ];
    let meddle = () => {};
    await page.exposeFunction("trelvanRead", () =>
      fs.existsSync(file) ? fs.readFileSync(file).toString("base64") : null,
    );
    await page.exposeFunction("trelvanWrite", (base64) => {
      fs.writeFileSync(file, Buffer.from(base64, "base64"));
      meddle();
    });
    const picker = await page.evaluateOnNewDocument(() => {
      const bytesOf = (base64) => Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
      const handle = {
        kind: "file",
        name: "123.SET",
        async getFile() {
          const base64 = await window.trelvanRead();
          if (base64 === null) throw new DOMException("no such file", "NotFoundError");
          return new File([bytesOf(base64)], "123.SET");
        },
        async createWritable() {
          const parts = [];
          return {
            async write(data) {
              parts.push(new Uint8Array(data));
            },
            async close() {
              const all = new Uint8Array(await new Blob(parts).arrayBuffer());
              let binary = "";
              for (const b of all) binary += String.fromCharCode(b);
              await window.trelvanWrite(btoa(binary));
            },
          };
        },
      };
      window.showOpenFilePicker = async () => [handle];
    });
    try {
      await page.setViewport({ width: 1366, height: 900 });
      for (const c of cases) {
        fs.writeFileSync(file, base);
        meddle = () => {};
        await page.reload();
        await page.waitForSelector("#open-row:not([hidden])");
        await page.click("#open");
        await page.waitForSelector("#dialogue:not([hidden])");
        await page.click("#formats button:nth-child(7)");
        await page.waitForSelector("#save-span:not([hidden])");
        meddle = c.meddle;
        await page.click("#save");
        await page.waitForFunction(
          () => document.getElementById("saved").textContent !== "" || document.getElementById("message").textContent !== "",
        );
        if (c.says === undefined) {
          assert.equal(await textOf("#saved"), "Saved over 123.SET, and read back: it holds the new file.");
          assert.ok(fs.readFileSync(file).equals(seven), c.label);
          assert.equal(await textOf("#message"), "");
          const [w, h] = await page.$eval("#save", (e) => [e.offsetWidth, e.offsetHeight]);
          assert.ok(w >= 24 && h >= 24, `the save button is ${w} by ${h}`);
          continue;
        }
        assert.equal(await textOf("#message"), c.says, c.label);
        if (c.label === "emptied") await expectAccessible("not saved");
        assert.equal(await textOf("#saved"), "", c.label);
        assert.equal(await focused(), "message", c.label);
      }
    } finally {
      await page.removeScriptToEvaluateOnNewDocument(picker.identifier);
    }
  });
});
