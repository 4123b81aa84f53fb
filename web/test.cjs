// The web build in a real browser: Debian's chromium, driven by puppeteer-core, on a site written by
// web/site.cjs from the site's files (as `./run web` gathers them in build-web/files) and served on
// 127.0.0.1 for a bounded time, with the games server (build/octogrid-server) behind its /v1/. The game's state is read through the page's hook (window.octogrid,
// the same JSON as a script's `dump`), never guessed from pixels.
//   node web/test.cjs FILES [--shots DIR]
// Exits non-zero on the first failed check.
"use strict";

const { spawn } = require("child_process");
const fs = require("fs");
const http = require("http");
const os = require("os");
const path = require("path");
const zlib = require("zlib");
const puppeteer = require("puppeteer-core");
const { serve, TYPES } = require("./serve.cjs");
const { launch } = require("./browser.cjs");
const { HASHED, write } = require("./site.cjs");

const LIMIT_MS = 330000; // the whole run, browser start to the last check
const PHONE = { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
const DESKTOP = { width: 1280, height: 800, deviceScaleFactor: 1 };

const args = process.argv.slice(2);
const files = args[0];
const shotsAt = args.indexOf("--shots");
const shotsDir = shotsAt >= 0 ? args[shotsAt + 1] : null;
if (!files || (shotsAt >= 0 && !shotsDir)) {
  console.error("usage: node web/test.cjs FILES [--shots DIR]");
  process.exit(2);
}
let site = null; // the folder served, once written

let failures = 0;
const check = (ok, what, detail = "") => {
  console.log(`${ok ? "ok  " : "FAIL"} ${what}${detail ? `: ${detail}` : ""}`);
  if (!ok) failures++;
  return ok;
};

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const dump = (page) => page.evaluate(() => window.octogrid.dump());

// Waits until `test(state)` holds for the game's state; the last state either way.
async function waitState(page, test, ms = 10000) {
  const end = Date.now() + ms;
  let state = await dump(page);
  while (!test(state) && Date.now() < end) {
    await sleep(50);
    state = await dump(page);
  }
  return state;
}

// Game seconds, not wall time: the browser may run slowly on a busy machine.
async function waitGameTime(page, seconds) {
  const start = (await dump(page)).time;
  return waitState(page, (s) => s.time >= start + seconds, 20000);
}

async function open(page, url) {
  await page.goto(url, { waitUntil: "load" });
  await page.waitForFunction(() => window.octogrid && window.octogrid.firstFrame !== null, { timeout: 60000 });
  return dump(page);
}

// The colour of the page at CSS pixel (x, y), as [r, g, b]. The first pixel of a PNG's first row is
// stored as it is whatever its row's filter, so it is read straight from the inflated data.
async function pixelAt(page, x, y) {
  const png = await page.screenshot({ clip: { x, y, width: 1, height: 1 } });
  const data = [];
  for (let at = 8; at < png.length; ) {
    const length = png.readUInt32BE(at);
    if (png.toString("ascii", at + 4, at + 8) === "IDAT") data.push(png.subarray(at + 8, at + 8 + length));
    at += 12 + length;
  }
  const rows = zlib.inflateSync(Buffer.concat(data));
  return [rows[1], rows[2], rows[3]];
}

async function shot(page, name) {
  if (!shotsDir) return;
  const viewport = page.viewport();
  const file = path.join(shotsDir, `${name}-${viewport.width}x${viewport.height}.png`);
  await page.screenshot({ path: file });
  console.log(`     ${file}`);
}

async function tap(page, name, touch) {
  const at = await page.evaluate((n) => window.octogrid.where(n), name);
  if (!at) return false;
  if (touch) await page.touchscreen.tap(at[0], at[1]);
  else await page.mouse.click(at[0], at[1]);
  return true;
}

// From the menu into the classic game.
async function intoClassic(page, touch) {
  let state = await dump(page);
  check(state.screen === "MAIN", "the menu is shown", state.screen);
  check(await tap(page, "classicMode", touch), "the menu offers the classic game");
  state = await waitState(page, (s) => s.screen === "CLASSIC");
  check(state.screen === "CLASSIC", "the classic game is shown", state.screen);
  return waitGameTime(page, 1.2); // the pieces slide in
}

// From the menu into stage 1: its missions are shown first, then it plays with them in the bar.
async function intoStage(page, touch) {
  let state = await dump(page);
  check(state.screen === "MAIN", "the menu is shown", state.screen);
  check(await tap(page, "STAGE 1", touch), "the menu offers stage 1");
  const missions = (s) => (s.missions || []).filter((m) => m.num > 0);
  state = await waitState(page, (s) => s.screen === "LEVEL" && s.preview === true && missions(s).length > 0);
  check(state.preview === true && missions(state).length > 0, "stage 1 opens with its missions shown",
    JSON.stringify(missions(state).map((m) => [m.num, m.count])));
  await waitGameTime(page, 0.5); // the panel has come in
  await shot(page, "stage-missions");
  state = await waitState(page, (s) => s.preview === false, 10000);
  state = await waitGameTime(page, 1.2);
  check(state.preview === false && missions(state).every((m) => m.shown), "then it plays, its missions in the bar");
  return state;
}

// Back to the menu from a game: the back key pauses it, the pause panel's home button leaves.
async function home(page, touch) {
  let state = await dump(page);
  if (!state.isPause) {
    await page.keyboard.press("Escape");
    state = await waitState(page, (s) => s.isPause === true, 3000);
    check(state.isPause === true, "Escape is the back key");
  }
  await waitGameTime(page, 0.5);
  check(await tap(page, "goHome", touch), "the pause panel offers the menu");
  state = await waitState(page, (s) => s.screen === "MAIN");
  check(state.screen === "MAIN", "and it is back", state.screen);
  return waitGameTime(page, 0.5);
}

// Drags a waiting piece onto the first board cell where it fits, with the finger or the mouse;
// returns the state once it is let go, or null when it was not placed. `hold` is called while the
// piece is held; `released`, when given, the moment it is let go, with the state before the drag,
// and what it returns is returned.
async function dragPiece(page, touch, hold, released) {
  const pointer = touch
    ? { down: (x, y) => page.touchscreen.touchStart(x, y), move: (x, y) => page.touchscreen.touchMove(x, y),
        up: () => page.touchscreen.touchEnd() }
    : { down: async (x, y) => { await page.mouse.move(x, y); await page.mouse.down(); },
        move: (x, y) => page.mouse.move(x, y), up: () => page.mouse.up() };
  const before = await dump(page);
  for (let slot = 0; slot < 3; slot++) {
    if (before.pieces[slot].used) continue;
    const g = await page.evaluate((s) => {
      for (let i = 0; i < 64; i++) {
        const g = window.octogrid.gesture(s, (i + 27) % 8, Math.floor((i + 27) / 8) % 8); // from the middle
        if (g && g.fits) return g;
      }
      return null;
    }, slot);
    if (g) {
      await pointer.down(g.press[0], g.press[1]);
      await waitGameTime(page, 0.1);
      const steps = 8;
      for (let i = 1; i <= steps; i++) {
        const f = i / steps;
        await pointer.move(g.press[0] + (g.drop[0] - g.press[0]) * f, g.press[1] + (g.drop[1] - g.press[1]) * f);
        await sleep(16);
        if (hold && i === steps - 2) {
          // On its way, in the hand above the board, not yet over its ghost.
          await waitGameTime(page, 0.1);
          await hold();
        }
      }
      await waitGameTime(page, 0.15);
      await pointer.up();
      if (released) return released(before);
      // Placed, its lines cleared and scored (a third piece placed deals afresh: none looks used).
      const after = await waitGameTime(page, 1);
      return after.score > before.score ? after : null;
    }
  }
  return null;
}

async function phone(browser, base, requests) {
  const page = await browser.newPage();
  await page.setViewport(PHONE);
  const before = new Map(requests);
  // Who asks the canvas for a drawing context, with what, and whether it is the one made first.
  await page.evaluateOnNewDocument(() => {
    const get = HTMLCanvasElement.prototype.getContext;
    window.contextsAsked = [];
    HTMLCanvasElement.prototype.getContext = function (type, attributes) {
      const context = get.call(this, type, attributes);
      window.contextsAsked.push({ type, attributes: { ...attributes }, context });
      return context;
    };
  });
  let state = await open(page, `${base}?seed=7`);
  check(true, "the page drew its first frame", `${Math.round(await page.evaluate(() => window.octogrid.firstFrame))} ms`);
  // The page makes the WebGL context early; the program's own request must find one just as it asks.
  const contexts = await page.evaluate(() => {
    const [early, ...later] = window.contextsAsked;
    const made = early && early.context && early.context.getContextAttributes();
    return {
      asked: window.contextsAsked.length,
      same: later.length > 0 && later.every((c) => c.type === early.type && c.context === early.context),
      differ: later.flatMap((c) => Object.keys(c.attributes).filter((k) => k in made && made[k] !== c.attributes[k])),
    };
  });
  check(contexts.same && contexts.differ.length === 0, "the program draws on the WebGL context the page made early, as it asks for it",
    `${contexts.asked} requests${contexts.differ.length ? `; differing: ${contexts.differ.join(" ")}` : ""}`);
  // The page preloads them; the program's own requests must take the preloaded copies.
  const big = fs.readdirSync(site).filter((name) => /\.(wasm|data)$/.test(name)).map((name) => `/${name}`);
  const fetched = big.map((name) => (requests.get(name) || 0) - (before.get(name) || 0));
  check(fetched.every((n) => n === 1), "the wasm and the packed assets are downloaded once each", fetched.join(" "));
  check(!(await logged(page, /not application\/wasm/)), "the wasm compiled while it downloaded");
  const canvas = await page.evaluate(() => [document.getElementById("canvas").width, document.getElementById("canvas").height]);
  check(canvas[0] === 390 * 3 && canvas[1] === 844 * 3, "the canvas fills the viewport at the pixel ratio", canvas.join("x"));
  check(state.screen === "MAIN", "the first screen is the menu", state.screen);
  await waitGameTime(page, 1); // its entrance
  await shot(page, "menu");

  state = await intoClassic(page, true);
  // Headless chromium lets any page play, so this shows the page wakes the sound on a touch, not
  // that a phone would have kept it silent before.
  const audio = await waitFor(page, () => Module.SDL2.audioContext.state === "running");
  check(audio, "sound plays after the first touch");

  const scoreBefore = state.score;
  const after = await dragPiece(page, true, () => shot(page, "classic-holding"));
  check(after !== null, "a finger drags a piece onto the board");
  if (!after) return page.close(); // (a page left open would hold the data folder)
  check(after.score > scoreBefore, "the score changes", `${scoreBefore} -> ${after.score}`);
  await shot(page, "classic-placed");

  // The page must not have scrolled or zoomed under the drag.
  const view = await page.evaluate(() => [window.scrollX, window.scrollY, window.visualViewport.scale]);
  check(view[0] === 0 && view[1] === 0 && view[2] === 1, "no scroll or zoom", view.join(", "));

  // A rotation: the canvas follows at the pixel ratio and the game goes on where it was.
  await page.setViewport({ ...PHONE, width: PHONE.height, height: PHONE.width });
  const turned = await waitFor(page, () => document.getElementById("canvas").width === 844 * 3);
  let rotated = await waitGameTime(page, 0.5);
  check(turned && rotated.screen === "CLASSIC" && rotated.score === after.score, "a rotation keeps the game",
    `${await page.evaluate(() => document.getElementById("canvas").width)} wide, score ${rotated.score}`);
  await shot(page, "classic-turned");
  await page.setViewport(PHONE);
  await waitFor(page, () => document.getElementById("canvas").height === 844 * 3);
  rotated = await waitGameTime(page, 0.5);
  check(rotated.pieces.length === 3 && rotated.score === after.score, "and turning back too");

  // The browser's back gesture reaches the game as its back key (the pause panel opens).
  await page.goBack();
  const paused = await waitState(page, (s) => s.isPause === true, 3000);
  check(paused.isPause === true, "the back gesture is the back key");
  check((await page.evaluate(() => location.href)).startsWith(base), "the back gesture keeps the page");

  // A reload keeps what was saved: the best score, and the game in progress as it was left.
  const best = Math.max(after.best, after.prefs.classicBestScore);
  await sleep(500); // the write to IndexedDB is asynchronous
  state = await open(page, `${base}?seed=7`);
  const logs = await page.evaluate(() => window.octogrid.logs.join("\n"));
  check(!/stay in memory only|not kept/.test(logs), "the saved values come back from IndexedDB");
  check(await page.evaluate(() => document.getElementById("notice").classList.contains("gone")), "and the page says nothing of storage");
  check(state.prefs.classicBestScore === best && best > 0, "a reload keeps the best score", `${best} -> ${state.prefs.classicBestScore}`);
  check(state.resumable === true, "a reload keeps the game in progress");
  state = await intoClassic(page, true);
  check(state.score === after.score && sameBoard(state, after), "and it goes on where it was left",
    `score ${state.score}`);

  await home(page, true);
  await intoStage(page, true);
  await shot(page, "stage");
  state = await dragPiece(page, true);
  check(state !== null && state.screen === "LEVEL", "a finger places a piece in the stage");
  await page.close();
}

const sameBoard = (a, b) => JSON.stringify(a.nums) === JSON.stringify(b.nums);

// Sideways, a phone held so and a tablet in landscape: the board with the pieces in a column beside
// it, a finger drags one onto the board, and every control is at least as large as with the device
// upright (measured upright first, then turned live).
const IN_PLAY = ["pauseGame", "block_1", "block_2", "block_3"];
const PAUSED = ["resumeGame", "goHome", "replay", "showGameView", "settings"];
async function sideways(browser, base) {
  for (const device of [{ ...PHONE, width: 844, height: 390 }, { ...PHONE, width: 1180, height: 820, deviceScaleFactor: 2 }]) {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    const upright = { ...device, width: device.height, height: device.width };
    await page.setViewport(upright);
    await open(page, `${base}?seed=7`);
    await intoClassic(page, true);
    const measure = (names) => page.evaluate((n) => n.map((name) => window.octogrid.size(name)), names);
    const pause = async () => {
      check(await tap(page, "pauseGame", true), "the game offers its pause button");
      await waitState(page, (s) => s.isPause === true, 3000);
      await waitGameTime(page, 0.5);
    };
    const tall = await measure(IN_PLAY);
    await pause();
    const tallPaused = await measure(PAUSED);
    await tap(page, "resumeGame", true);
    await waitState(page, (s) => s.isPause === false, 3000);

    await page.setViewport(device);
    const turned = await waitFor(page, (w) => document.getElementById("canvas").width === w, 3000,
      device.width * device.deviceScaleFactor);
    await waitGameTime(page, 0.5);
    const where = await page.evaluate((n) => n.map((name) => window.octogrid.where(name)), IN_PLAY);
    const [pauseAt, ...pieces] = where;
    check(turned && pauseAt && pauseAt[0] < device.width / 4 && pieces.every((p) => p && p[0] > (device.width * 3) / 4) &&
      pieces[0][1] < pieces[1][1] && pieces[1][1] < pieces[2][1],
    `at ${device.width} x ${device.height} the pause button stands left of the board, the pieces one above another on its right`,
    JSON.stringify(where.map((p) => p && p.map(Math.round))));
    const wide = await measure(IN_PLAY);
    const larger = (a, b) => a.every((size, i) => size && b[i] && size[0] >= b[i][0] * 0.99 && size[1] >= b[i][1] * 0.99);
    const sizes = (a) => a.map((size) => size && size.map(Math.round).join("x")).join(" ");
    check(larger(wide, tall), "and each is as large as upright", `${sizes(wide)} against ${sizes(tall)}`);
    const placed = await dragPiece(page, true, () => shot(page, "classic-sideways-holding"));
    check(placed !== null, "a finger drags a piece onto the board sideways");
    await pause();
    const widePaused = await measure(PAUSED);
    check(larger(widePaused, tallPaused), "the pause panel's buttons are as large as upright",
      `${sizes(widePaused)} against ${sizes(tallPaused)}`);
    await shot(page, "classic-sideways-paused");
    await context.close();
  }
}

// A move made just before the tab dies: the renderer is killed at once when the game has taken the
// drop, or a moment later, once the best score it brings has been saved; the next start resumes a
// game whose score the saved best does not run ahead of.
async function killedTab(browser, base) {
  for (const later of [0, 0.15]) {
    const context = await browser.createBrowserContext();
    let page = await context.newPage();
    await page.setViewport(PHONE);
    await open(page, `${base}?seed=7`);
    await intoClassic(page, true);
    const made = await dragPiece(page, true, null, async (before) => {
      const taken = await waitState(page, (s) => !sameBoard(s, before), 3000);
      if (later) await waitGameTime(page, later);
      const cdp = await page.createCDPSession();
      cdp.send("Page.crash").catch(() => {}); // (it never answers: the renderer is gone)
      return taken;
    });
    await sleep(500);
    await page.close().catch(() => {});
    page = await context.newPage();
    await page.setViewport(PHONE);
    let state = await open(page, `${base}?seed=7`);
    const best = state.prefs.classicBestScore;
    const resumable = state.resumable;
    if (resumable) state = await intoClassic(page, true);
    const score = resumable ? state.score : 0;
    check(made && best <= score,
      `a tab killed ${later ? `${later} s after` : "as soon as"} a move is made: the saved best does not run ahead of the game that resumes`,
      `best ${best}, ${resumable ? `the game resumed at ${score}` : "no game to resume"}; the move made it ${score > 0 ? "" : "not "}to storage`);
    await context.close();
  }
}

// The data folder as the browser holds it for the page: name -> text.
const stored = (page) =>
  page.evaluate(
    () =>
      new Promise((resolve, reject) => {
        const request = indexedDB.open("octogrid");
        request.onerror = () => reject(request.error);
        request.onsuccess = () => {
          const db = request.result;
          if (!db.objectStoreNames.contains("files")) return reject(new Error("no saved folder in the browser"));
          const transaction = db.transaction("files", "readonly");
          const names = transaction.objectStore("files").getAllKeys();
          const values = transaction.objectStore("files").getAll();
          transaction.oncomplete = () => {
            const text = (v) => (typeof v === "string" ? v : new TextDecoder().decode(v));
            resolve(Object.fromEntries(names.result.map((name, i) => [name, text(values.result[i])])));
            db.close();
          };
          transaction.onabort = () => reject(transaction.error);
        };
      }),
  );

const logged = (page, pattern) =>
  page.evaluate((p) => window.octogrid.logs.filter((line) => new RegExp(p).test(line)).length, pattern.source);

// Out of the pause panel a resumed game opens with.
async function play(page, touch) {
  let state = await dump(page);
  if (state.isPause) {
    await tap(page, "resumeGame", touch);
    state = await waitState(page, (s) => !s.isPause);
    await waitGameTime(page, 0.5);
  }
  check(state.isPause === false, "the game plays");
}

// Writes the browser fails: a full storage, and a write cut off the way a page closed in the middle
// of one is. Each keeps the last complete copy, is logged once, and the game plays on; the next write
// that goes through says so and catches up.
async function failingWrites(browser, base) {
  const page = await browser.newPage();
  await page.evaluateOnNewDocument(() => {
    const put = IDBObjectStore.prototype.put;
    IDBObjectStore.prototype.put = function (...args) {
      if (window.storageFault === "full") throw new DOMException("the disk is full", "QuotaExceededError");
      const request = put.apply(this, args);
      if (window.storageFault === "cut") this.transaction.abort();
      return request;
    };
  });
  await page.setViewport(PHONE);
  await open(page, `${base}?seed=7`);
  const kept = await stored(page);
  check(Object.keys(kept).length > 0, "the browser holds the data folder", Object.keys(kept).join(" "));
  await intoClassic(page, true);
  await play(page, true);

  await page.evaluate(() => (window.storageFault = "full"));
  let state = await dragPiece(page, true);
  check(state !== null, "a full storage: a piece is placed");
  check(await waitFor(page, () => window.octogrid.logs.some((l) => /not kept by the browser: the disk is full/.test(l))),
    "and that nothing was kept is logged");
  check(await noticeShown(page, UNKEPT, 3000), "and the player is told");
  await page.click("#notice button");
  check(JSON.stringify(await stored(page)) === JSON.stringify(kept), "and the last copy is untouched");

  await page.evaluate(() => (window.storageFault = "cut"));
  state = await dragPiece(page, true);
  await sleep(300);
  check(state !== null && JSON.stringify(await stored(page)) === JSON.stringify(kept),
    "a write cut off keeps the last copy whole");
  check((await logged(page, /not kept by the browser/)) === 1, "the failure is logged once");
  check(await page.evaluate(() => document.getElementById("notice").classList.contains("gone")), "and told once");

  await page.evaluate(() => (window.storageFault = undefined));
  await page.goBack(); // the pause saves the game in progress
  const left = await waitState(page, (s) => s.isPause === true, 3000);
  check(await waitFor(page, () => window.octogrid.logs.some((l) => /kept by the browser again/.test(l))),
    "the storage works again: the next save says so");
  const reloaded = await open(page, `${base}?seed=7`);
  check(reloaded.prefs.classicBestScore === Math.max(left.best, left.prefs.classicBestScore),
    "a reload has the best score of the last write", `${reloaded.prefs.classicBestScore}`);
  state = await intoClassic(page, true);
  check(state.score === left.score && sameBoard(state, left), "and the game as it was left",
    `${left.score} -> ${state.score}`);
  await page.close();
}

// A storage that cannot be read is never written over: this run plays from defaults in memory.
async function unreadableStorage(browser, base) {
  const page = await browser.newPage();
  await page.evaluateOnNewDocument(() => {
    const getAll = IDBObjectStore.prototype.getAll;
    let first = true;
    IDBObjectStore.prototype.getAll = function (...args) {
      if (first) {
        first = false;
        throw new DOMException("the storage is damaged", "UnknownError");
      }
      return getAll.apply(this, args);
    };
  });
  await page.setViewport(PHONE);
  const probe = await browser.newPage(); // any page of the site reads its storage
  await probe.goto(`${base}manifest.webmanifest`);
  const kept = await stored(probe);
  await probe.close();
  let state = await open(page, `${base}?seed=8`);
  check(await logged(page, /saved values stay in memory only: .*storage is damaged/) === 1,
    "a storage that cannot be read is logged");
  check(state.resumable === false && state.prefs.classicBestScore === 0, "and the game starts from defaults");
  state = await intoClassic(page, true);
  state = await dragPiece(page, true);
  check(state !== null && state.score > 0, "and plays on");
  await page.goBack();
  await waitState(page, (s) => s.isPause === true, 3000);
  await sleep(500);
  check(JSON.stringify(await stored(page)) === JSON.stringify(kept), "and writes nothing over it");
  await page.close();
}

// One tab at a time holds the data folder: a second one waits until the first is closed, then
// starts with what the first saved.
async function secondTab(browser, base) {
  const first = await browser.newPage();
  await first.setViewport(PHONE);
  const was = await open(first, `${base}?seed=7`);
  const second = await browser.newPage();
  await second.setViewport(PHONE);
  await second.goto(`${base}?seed=7`, { waitUntil: "load" });
  const waiting = await waitFor(second, () => /open in another tab/.test(document.getElementById("note").textContent));
  await sleep(1000);
  check(waiting && (await second.evaluate(() => window.octogrid.firstFrame)) === null,
    "a second tab waits for the first", await second.evaluate(() => document.getElementById("note").textContent));
  await first.close();
  check(await waitFor(second, () => window.octogrid.firstFrame !== null, 20000), "and starts once it is closed");
  const state = await dump(second);
  check(state.prefs.classicBestScore === was.prefs.classicBestScore && state.resumable === was.resumable,
    "with the same saved values");
  await second.close();
}

async function waitFor(page, test, ms = 3000, ...values) {
  try {
    await page.waitForFunction(test, { timeout: ms }, ...values);
    return true;
  } catch {
    return false;
  }
}

// A start that goes wrong, one way after another: each ends within 10 s in a plain message with a
// Reload button (the reason in the console only), and Reload, once the fault is gone, starts the game.
// A wasm of another build is one that asks the script for what it does not have; a script of another
// build, the real one with a line more.
const OTHER_WASM = Buffer.from([
  0x00, 0x61, 0x73, 0x6d, 0x01, 0x00, 0x00, 0x00, // the header
  0x01, 0x04, 0x01, 0x60, 0x00, 0x00, // one type: () -> ()
  0x02, 0x0c, 0x01, 0x03, 0x65, 0x6e, 0x76, 0x04, 0x6e, 0x6f, 0x70, 0x65, 0x00, 0x00, // imports env.nope
]);
async function startFaults(browser, base) {
  const named = (pattern) => fs.readFileSync(path.join(site, fs.readdirSync(site).find((name) => pattern.test(name))));
  const packed = named(/\.data$/);
  const otherScript = Buffer.concat([named(/^octogrid\.\w+\.js$/), Buffer.from("// another build\n")]);
  const loaded = "Octogrid could not be loaded.\nCheck your connection, then reload.";
  const broken = "Octogrid could not start.\nPlease reload the page.";
  const [wasm, script, data] = [/\.wasm$/, /\/octogrid\.(\w+\.)?js$/, /\.data$/];
  // [what, the file's path, what its request gets, what the player reads]
  const cases = [
    ["the wasm's connection reset", wasm, "connectionreset", loaded],
    ["the wasm never answers", wasm, "stall", loaded],
    ["a wasm of another build", wasm, { status: 200, contentType: "application/wasm", body: OTHER_WASM }, broken],
    ["the script of another build", script, { status: 200, contentType: "text/javascript", body: otherScript }, loaded],
    ["the script missing", script, { status: 404, body: "not found\n" }, loaded],
    ["the script's connection reset", script, "connectionreset", loaded],
    ["the packed assets' connection reset", data, "connectionreset", loaded],
    ["the packed assets missing", data, { status: 404, body: "not found\n" }, loaded],
    ["the packed assets cut short", data, { status: 200, body: packed.subarray(0, packed.length >> 1) }, broken],
  ];
  for (const [what, file, fault, said] of cases) {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    await page.setViewport(PHONE);
    await page.setRequestInterception(true);
    let faulty = true;
    page.on("request", (request) => {
      if (!faulty || !file.test(new URL(request.url()).pathname)) request.continue();
      else if (fault === "stall") return; // never answered
      else if (typeof fault === "string") request.abort(fault);
      else request.respond(fault);
    });
    const start = Date.now();
    await page.goto(base, { waitUntil: "domcontentloaded" });
    const shown = await waitFor(page, () => document.querySelector("#note button") !== null, 12000);
    const ms = Date.now() - start;
    const note = await page.evaluate(() => document.getElementById("note").innerText.replace(/\s*Reload$/, ""));
    check(shown && ms <= 10000 && note === said, `${what}: the page says so with Reload`, `${ms} ms, ${JSON.stringify(note)}`);
    check((await logged(page, /^Octogrid could not start: ./)) === 1, "and the console says why",
      await page.evaluate(() => window.octogrid.failed));
    faulty = false;
    await page.click("#note button");
    check(await waitFor(page, () => window.octogrid && window.octogrid.firstFrame !== null, 20000), "and Reload starts the game");
    await context.close();
  }
}

// A slow link far away (400 kB/s, 200 ms each way, so a few seconds for the site): the page shows
// the bytes as they come and the bar filling, and a download that keeps coming never trips the
// watchdog.
async function slowStart(browser, base) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport(PHONE);
  await page.emulateNetworkConditions({ download: 400 * 1024, upload: 400 * 1024, latency: 200 });
  await page.goto(base, { waitUntil: "domcontentloaded" });
  const seen = [];
  let loadingColour = null;
  while (seen.length < 200) {
    const now = await page.evaluate(() => ({
      text: document.getElementById("note").textContent,
      bar: document.querySelector("#bar > div").style.width,
      started: window.octogrid.firstFrame !== null,
      failed: window.octogrid.failed,
    }));
    if (now.started || now.failed) break;
    seen.push(now);
    if (seen.length === 10) loadingColour = await pixelAt(page, 5, 5);
    if (seen.length === 20) await shot(page, "loading");
    await sleep(100);
  }
  const shown = seen.filter((s) => /^Loading… \d+\.\d of \d+\.\d MB$/.test(s.text) && parseFloat(s.bar) > 0 && parseFloat(s.bar) < 100);
  const total = (await page.evaluate(() => [...document.querySelectorAll('link[rel="preload"]')]
    .reduce((sum, link) => sum + Number(link.dataset.bytes), 0))) / (1024 * 1024);
  check(shown.length >= 3 && new Set(shown.map((s) => s.text)).size >= 3 &&
    shown.every((s) => s.text.endsWith(` of ${total.toFixed(1)} MB`)), "a slow link: the page shows the bytes loaded, of every file",
    [...new Set(shown.map((s) => `${s.text} (${s.bar})`))].slice(0, 4).join(", "));
  // The canvas has its drawing context by then, which shows black until something is drawn on it.
  check(loadingColour && loadingColour.every((c, i) => Math.abs(c - [14, 18, 40][i]) <= 2),
    "and the page keeps its own colour behind it", loadingColour && loadingColour.join(" "));
  check(await waitFor(page, () => window.octogrid.firstFrame !== null, 30000), "and the game starts, however long it takes",
    await page.evaluate(() => window.octogrid.failed || `${Math.round(window.octogrid.firstFrame)} ms`));
  await context.close();
}

// A browser that refuses the page its storage (as some private windows do): the game says so and
// plays on.
async function blockedStorage(browser, base) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.evaluateOnNewDocument(() => {
    IDBFactory.prototype.open = () => {
      throw new DOMException("storage is blocked", "SecurityError");
    };
  });
  await page.setViewport(PHONE);
  await open(page, `${base}?seed=7`);
  const logs = await page.evaluate(() => window.octogrid.logs.join("\n"));
  check(/saved values stay in memory only: .*storage is blocked/.test(logs), "a blocked storage is logged");
  check(await noticeShown(page, UNKEPT, 3000), "and the player is told");
  await shot(page, "unkept");
  await page.click("#notice button");
  await intoClassic(page, true);
  const after = await dragPiece(page, true);
  check(after !== null && after.score > 0, "and the game goes on");
  await context.close();
}

// A browser that gives the site one byte: nothing can be kept, the player is told, and the game plays.
async function tinyQuota(browser, base) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  const cdp = await page.createCDPSession();
  await cdp.send("Storage.overrideQuotaForOrigin", { origin: new URL(base).origin, quotaSize: 1 });
  await page.setViewport(PHONE);
  await open(page, `${base}?seed=7`);
  await intoClassic(page, true);
  const after = await dragPiece(page, true);
  check(await noticeShown(page, UNKEPT, 5000), "a storage of one byte: the player is told",
    (await page.evaluate(() => window.octogrid.logs.filter((l) => /saved values/.test(l)))).join("; "));
  check(after !== null && after.score > 0, "and the game goes on");
  await context.close();
}

// A request as it goes over the wire: nothing decoded. Resolves to {status, headers, body}.
const raw = (url, headers = {}, method = "GET") =>
  new Promise((resolve, reject) => {
    const request = http.request(url, { method, headers }, (response) => {
      const body = [];
      response.on("data", (chunk) => body.push(chunk));
      response.on("end", () => resolve({ status: response.statusCode, headers: response.headers, body: Buffer.concat(body) }));
    });
    request.on("error", reject);
    request.end();
  });

// Every file of the site goes out with its type (the wasm as application/wasm, or it cannot compile
// while it downloads), kept for good when it is named for its content and asked for again otherwise,
// and in the encoding the browser takes where the site has it; a request no file can answer is
// refused and the server goes on.
async function served(base) {
  const names = fs.readdirSync(site).filter((name) => fs.statSync(path.join(site, name)).isFile()); // (not levels/)
  const plain = names.filter((name) => !/\.(br|gz)$/.test(name));
  const named = plain.filter((name) => HASHED.test(name));
  const own = ["index.html", "manifest.webmanifest", "sw.js"];
  check(named.length === plain.length - own.length && own.every((name) => plain.includes(name)),
    "every file but the page, the manifest and the service worker is named for its content", plain.join(" "));
  const worker = fs.readFileSync(path.join(site, "sw.js"), "utf8");
  const listed = JSON.parse(/^const FILES = (.*);$/m.exec(worker)[1]);
  check(JSON.stringify(listed.sort()) === JSON.stringify(plain.filter((name) => name !== "sw.js").sort()),
    "and the service worker keeps every other file", listed.join(" "));
  const html = fs.readFileSync(path.join(site, "index.html"), "utf8");
  const manifest = fs.readFileSync(path.join(site, "manifest.webmanifest"), "utf8");
  const unnamed = named.filter((name) => !html.includes(`"${name}"`) && !manifest.includes(`"${name}"`));
  check(unnamed.length === 0, "and the page or the manifest names them so", unnamed.join(" "));
  for (const name of plain) {
    const type = TYPES[path.extname(name)];
    const response = await raw(base + name, {}, "HEAD");
    const cache = response.headers["cache-control"];
    const kept = HASHED.test(name) ? /immutable/.test(cache) && /max-age=31536000/.test(cache) : cache === "no-cache";
    check(Boolean(type) && response.status === 200 && response.headers["content-type"] === type && kept,
      `${name} is served as ${type}`, `${response.status} ${response.headers["content-type"]}, ${cache}`);
  }
  // The program's files each have both copies; each is sent only to a browser that takes it.
  for (const name of plain.filter((n) => /\.(js|wasm|data|html)$/.test(n))) {
    const body = fs.readFileSync(path.join(site, name));
    const sent = [];
    for (const [accept, encoding, file] of [["br, gzip", "br", `${name}.br`], ["gzip", "gzip", `${name}.gz`], ["identity", undefined, name]]) {
      const response = await raw(base + name, { "Accept-Encoding": accept });
      const copy = names.includes(file) && fs.readFileSync(path.join(site, file));
      const decoded = encoding === "br" ? zlib.brotliDecompressSync(response.body)
        : encoding === "gzip" ? zlib.gunzipSync(response.body) : response.body;
      sent.push(copy && response.headers["content-encoding"] === encoding && response.body.equals(copy) &&
        decoded.equals(body) && response.headers.vary === "Accept-Encoding");
    }
    check(sent.every(Boolean), `${name}: brotli, gzip or as it is, as the browser takes it`, sent.join(" "));
  }
  const odd = await Promise.all(["a%00b", "..%2f..%2fREADME.md", "%E0%A4%A"].map((n) => fetch(base + n)));
  const after = await fetch(base);
  check(odd.every((r) => r.status >= 400 && r.status < 500) && after.status === 200,
    "odd requests are refused and serving goes on", odd.map((r) => r.status).join(" "));
}

// With the mouse, in a wide window, as a first visit: the same screens, the game kept in a column at
// its proportions.
async function desktop(browser, base) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport(DESKTOP);
  let state = await open(page, `${base}?seed=7`);
  check(state.screen === "MAIN", "the page opens at 1280x800 on the menu", state.screen);
  await waitGameTime(page, 1);
  await shot(page, "menu");
  // A link opens in a tab of its own, which cannot reach back into the game's page.
  const opened = context.waitForTarget((t) => t.url().startsWith("https://play.google.com/"), { timeout: 10000 });
  check(await tap(page, "moreGames", false), "the menu offers the maker's other games");
  const tab = await opened.catch(() => null);
  const newPage = tab && (await tab.page());
  const opener = newPage && (await newPage.evaluate(() => window.opener !== null).catch((e) => String(e)));
  check(newPage !== null && opener === false, "their page opens in a new tab that has no way back",
    `${tab && tab.url()}, opener: ${opener}`);
  if (newPage) await newPage.close();
  check((await dump(page)).screen === "MAIN", "and the game stays on its menu");
  await intoClassic(page, false);
  await play(page, false);
  state = await dragPiece(page, false, () => shot(page, "classic-holding"));
  check(state !== null, "the mouse drags a piece onto the board");
  await home(page, false);
  await intoStage(page, false);
  await shot(page, "stage");
  await context.close();
}

// Test mode: stage 1's file comes through the browser's fetch from a level server on the page's own
// site (here a folder served beside it); one on another site is refused.
const LEVEL = [
  '{"remove":""}',
  '{"mission1":"2_3","mission2":"1_777","mission3":"0_0","mission4":"0_0"}',
  ...Array(8).fill("0,0,0,0,0,0,0,0,"),
].join("\n");

async function testMode(browser, base) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport(PHONE);
  await open(page, `${base}?test&level-url=${encodeURIComponent("levels/")}`);
  check(await tap(page, "STAGE 1", true), "test mode: the menu offers stage 1");
  const missions = (s) => (s.missions || []).filter((m) => m.num > 0).map((m) => `${m.num}_${m.count}`);
  const state = await waitState(page, (s) => s.screen === "LEVEL" && missions(s).length > 0);
  check(missions(state).join(" ") === "2_3 1_777", "its file is fetched from the level server",
    missions(state).join(" "));
  await page.goto(`${base}?test&level-url=${encodeURIComponent("http://192.0.2.1/levels/")}`);
  await page.waitForFunction(() => window.octogrid && window.octogrid.firstFrame !== null, { timeout: 60000 });
  check((await logged(page, /level-url refused: http:\/\/192\.0\.2\.1\/levels\/ is not on this site/)) === 1,
    "a level server on another site is refused");
  await page.goto(`${base}?games-server=${encodeURIComponent("http://192.0.2.1/")}`);
  await page.waitForFunction(() => window.octogrid && window.octogrid.firstFrame !== null, { timeout: 60000 });
  check((await logged(page, /games-server ignored: http:\/\/192\.0\.2\.1\/ is neither https nor this site/)) === 1,
    "a games server in the clear on another site is ignored");
  await context.close();
}

// The games service: the page signs in to octogrid-server (reached through its own site, which
// passes /v1/ on) and shows the server's board.
async function gamesService(browser, base) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport(PHONE);
  await open(page, `${base}?games-server=/`);
  check(await tap(page, "leaderboard", true), "the menu offers the leaderboards");
  let state = await waitState(page, (s) => s.service?.signedIn === true, 20000);
  const player = state.service.server && state.service.server.player;
  check(/^p_[0-9a-f]{32}$/.test(player || ""), "the page signs in to the games server as a new player", player);
  check(await tap(page, "leaderboard", true), "signed in, the leaderboard button opens the board");
  // "none" until the tap has been taken, "loading" until the server answers.
  state = await waitState(page, (s) => s.service?.server && !["none", "loading"].includes(s.service.server.boardState),
    20000);
  check(state.service.server.boardState === "shown", "the page shows the server's board",
    JSON.stringify(state.service.server));
  check((await page.evaluate(() => window.octogrid.where("tab_classic"))) !== null, "its tabs are on the page");
  await shot(page, "ranks");
  await context.close();
}

// The games server the page signs in to: build/octogrid-server on a free port with a database of its
// own; resolves to [its URL, its process].
function startGamesServer(folder) {
  const binary = path.join(__dirname, "..", "build", "octogrid-server");
  const child = spawn(binary, ["--port", "0", "--db", `sqlite:${path.join(folder, "scores.db")}`], {
    stdio: ["ignore", "pipe", "ignore"],
  });
  return new Promise((resolve, reject) => {
    let out = "";
    child.on("error", reject);
    child.stdout.on("data", (chunk) => {
      out += chunk;
      const found = /listening on (http:\/\/127\.0\.0\.1:\d+)/.exec(out);
      if (found) resolve([found[1], child]);
    });
    child.on("exit", () => reject(new Error(`${binary} stopped: ${out}`)));
  });
}

// The site's files in the browser's hands: the page's own (as resource timing lists them) that are
// named for their content.
const loadedFiles = async (page) =>
  (await page.evaluate(() => performance.getEntriesByType("resource").map((e) => new URL(e.name).pathname.slice(1))))
    .filter((name) => HASHED.test(name));

// Writes build N of the site into the served folder: the same files, the page's script changed (its
// name with it, so the page's and the worker's too). Resolves to the names of the build's files.
async function writeBuild(n) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "octogrid-files-"));
  for (const name of fs.readdirSync(files)) fs.copyFileSync(path.join(files, name), path.join(dir, name));
  fs.appendFileSync(path.join(dir, "page.js"), `// build ${n}\n`);
  await write(dir, site);
  fs.rmSync(dir, { recursive: true, force: true });
  return fs.readdirSync(site).filter((name) => HASHED.test(name));
}

const UNKEPT = "Progress cannot be kept on this device.";
const noticeShown = (page, text, ms = 15000) =>
  waitFor(page, (t) => {
    const box = document.getElementById("notice");
    return !box.classList.contains("gone") && box.textContent.includes(t);
  }, ms, text);

// What the browser needs to install the page as an app: no installability error (but the private
// window's), the manifest's id,
// and icons of the right sizes, the maskable one and the touch icon opaque to their corners (a
// launcher's mask cuts the background, never the picture).
async function installable(page) {
  const cdp = await page.createCDPSession();
  const errors = (await cdp.send("Page.getInstallabilityErrors")).installabilityErrors.filter((e) => e.errorId !== "in-incognito");
  const id = (await cdp.send("Page.getAppId")).appId;
  check(errors.length === 0 && id === new URL("octogrid", page.url()).href, "the page can be installed, as the app octogrid",
    `${id}; ${errors.map((e) => e.errorId).join(" ")}`);
  await cdp.detach();
  const icons = await page.evaluate(async () => {
    const manifest = await (await fetch(document.querySelector('link[rel="manifest"]').href)).json();
    const touch = document.querySelector('link[rel="apple-touch-icon"]');
    const wanted = [
      ...manifest.icons.map((icon) => ({ ...icon, src: new URL(icon.src, location.href).href })),
      { src: touch.href, sizes: touch.sizes.value, purpose: "touch" },
    ];
    const look = (icon) =>
      new Promise((resolve) => {
        const image = new Image();
        image.onload = () => {
          const canvas = document.createElement("canvas");
          canvas.width = image.naturalWidth;
          canvas.height = image.naturalHeight;
          const context = canvas.getContext("2d");
          context.drawImage(image, 0, 0);
          const corner = context.getImageData(0, 0, 1, 1).data[3];
          resolve({ purpose: icon.purpose || "any", sizes: icon.sizes, size: `${image.naturalWidth}x${image.naturalHeight}`, corner });
        };
        image.onerror = () => resolve({ purpose: icon.purpose, sizes: icon.sizes, size: "none", corner: -1 });
        image.src = icon.src;
      });
    return Promise.all(wanted.map(look));
  });
  const full = icons.filter((icon) => icon.purpose !== "any");
  check(icons.every((icon) => icon.size === icon.sizes) && full.length === 2 && full.every((icon) => icon.corner === 255) &&
    full.some((icon) => icon.purpose === "maskable") && full.some((icon) => icon.purpose === "touch" && icon.size === "180x180"),
    "its icons: a maskable one and a 180 px touch icon, to their corners", JSON.stringify(icons));
}

// A first visit keeps the whole site: offline, a reload reaches the menu and plays, and nothing is
// asked of the server. A second build is fetched in the background while the first plays on, and
// taken whole at the next start; a third is offered on the menu (never in a game) and taken at once.
async function offlineAndUpdates(browser, base, requests) {
  const context = await browser.createBrowserContext();
  let page = await context.newPage();
  await page.setViewport(PHONE);
  await open(page, `${base}?seed=7`);
  const one = fs.readdirSync(site).filter((name) => HASHED.test(name));
  const kept = await page.evaluate(async () => {
    const registration = await navigator.serviceWorker.ready;
    const keys = await caches.keys();
    const cache = await caches.open(keys[0]);
    return { state: registration.active.state, keys, files: (await cache.keys()).map((r) => new URL(r.url).pathname.slice(1)) };
  });
  check(kept.keys.length === 1 && one.every((name) => kept.files.includes(name)), "a first visit keeps the whole site",
    `${kept.keys.join(" ")}: ${kept.files.length} files`);
  await installable(page);

  await page.setOfflineMode(true);
  const asked = [...requests.values()].reduce((a, b) => a + b, 0);
  let state = await open(page, `${base}?seed=7`);
  check(state.screen === "MAIN" && [...requests.values()].reduce((a, b) => a + b, 0) === asked,
    "offline, a reload reaches the menu, asking nothing of the server", state.screen);
  await intoClassic(page, true);
  check((await dragPiece(page, true)) !== null, "and plays");
  await home(page, true);
  await page.setOfflineMode(false);

  const two = await writeBuild(2);
  await open(page, `${base}?seed=7`); // the browser finds the second build as the page starts
  let loaded = await loadedFiles(page);
  check(loaded.length > 0 && loaded.every((name) => one.includes(name)), "a start that finds a new build plays the one it has",
    loaded.join(" "));
  check(await noticeShown(page, "A new version is ready."), "and the menu says a new one is ready");
  await page.close();
  page = await context.newPage();
  await page.setViewport(PHONE);
  await open(page, `${base}?seed=7`);
  loaded = await loadedFiles(page);
  const script = (names) => names.find((name) => /^page\./.test(name));
  check(loaded.includes(script(two)) && loaded.every((name) => two.includes(name)),
    "the next start takes the new build, every file of it", loaded.join(" "));

  const three = await writeBuild(3);
  await open(page, `${base}?seed=7`);
  check(await noticeShown(page, "A new version"), "a third build is offered on the menu");
  await intoClassic(page, true);
  check(await waitFor(page, () => document.getElementById("notice").classList.contains("gone")), "but not in a game");
  await home(page, true);
  check(await noticeShown(page, "A new version", 3000), "and again on the menu");
  await shot(page, "new-version");
  const navigated = page.waitForNavigation({ timeout: 20000 });
  await page.click("#notice button");
  await navigated;
  await page.waitForFunction(() => window.octogrid && window.octogrid.firstFrame !== null, { timeout: 60000 });
  loaded = await loadedFiles(page);
  check(loaded.includes(script(three)) && loaded.every((name) => three.includes(name)),
    "Restart takes it at once, every file of it", loaded.join(" "));

  const four = await writeBuild(4);
  await open(page, `${base}?seed=7`);
  check(await noticeShown(page, "A new version"), "a fourth build is offered");
  await page.reload({ waitUntil: "load" }); // the start that finds it waiting reloads into it
  const took = await waitFor(page, (name) => document.querySelector(`script[src="${name}"]`) !== null &&
    window.octogrid && window.octogrid.firstFrame !== null, 20000, script(four));
  loaded = await loadedFiles(page);
  check(took && loaded.every((name) => four.includes(name)),
    "a reload while it waits takes it as the page starts, every file of it", loaded.join(" "));
  await context.close();
}

async function main() {
  if (shotsDir) fs.mkdirSync(shotsDir, { recursive: true });
  // The site, and beside it a level server's folder for test mode.
  const root = fs.mkdtempSync(path.join(os.tmpdir(), "octogrid-site-"));
  await write(files, root);
  site = root;
  fs.mkdirSync(path.join(root, "levels"));
  fs.writeFileSync(path.join(root, "levels", "1.txt"), LEVEL);
  const gamesFolder = fs.mkdtempSync(path.join(os.tmpdir(), "octogrid-games-"));
  const [gamesUrl, games] = await startGamesServer(gamesFolder);
  const server = await serve(root, 0, gamesUrl);
  const requests = new Map(); // path -> how many times it was asked for
  server.on("request", (request) => requests.set(request.url, (requests.get(request.url) || 0) + 1));
  const base = `http://127.0.0.1:${server.address().port}/`;
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "octogrid-chromium-"));
  const browser = await launch(puppeteer, profile);
  const timer = setTimeout(() => {
    console.log(`FAIL the browser test took longer than ${LIMIT_MS / 1000} s`);
    browser.process()?.kill("SIGKILL");
    process.exit(1);
  }, LIMIT_MS);
  try {
    await served(base);
    await phone(browser, base, requests);
    await failingWrites(browser, base);
    await unreadableStorage(browser, base);
    await secondTab(browser, base);
    await blockedStorage(browser, base);
    await tinyQuota(browser, base);
    await testMode(browser, base);
    await gamesService(browser, base);
    await startFaults(browser, base);
    await slowStart(browser, base);
    await desktop(browser, base);
    await sideways(browser, base);
    await killedTab(browser, base);
    await offlineAndUpdates(browser, base, requests); // (last: it serves other builds)
  } finally {
    clearTimeout(timer);
    await browser.close();
    server.close();
    games.kill("SIGTERM");
    fs.rmSync(gamesFolder, { recursive: true, force: true });
    fs.rmSync(profile, { recursive: true, force: true });
    fs.rmSync(root, { recursive: true, force: true });
  }
  console.log(failures ? `${failures} check(s) failed` : "the web build passed in chromium");
  process.exit(failures ? 1 : 0);
}

main().catch((error) => {
  console.error(`FAIL ${error.stack || error}`);
  process.exit(1);
});
