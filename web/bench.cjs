// The web page's budgets, measured in Debian's chromium against a baseline of the same run:
//  - the first frame: navigation to the first drawn frame of the game's page against an empty SDL2
//    page built the same way (bench/empty_page.cpp) and served the same way (the game's html and
//    page.js, its own wasm preloaded: see emptyPage), each opened fresh as a phone (390 x 844 at a
//    pixel ratio of 3), in RUNS pairs (default 11: one start can differ from the next by a tenth); the
//    median of the pairs' ratios; target: at most 2 x;
//  - the download: what a browser fetches (page, script, wasm, packed assets, icons), as the site's
//    precompressed copies; target: gzip under 3 MB;
//  - the longest task in the page's first 5 s with the CPU slowed 4 times (Emulation.setCPUThrottlingRate,
//    the browser's long tasks observed from before the page's scripts run); target: none of 50 ms;
//    beside it the empty page's, the least an SDL2 page has (SDL's start with its WebGL context, and
//    the browser's drawing of each new frame of a WebGL canvas, read back from the GPU process where
//    it composites in software, as headless chromium does), and their ratio;
//  - the first frame over a slow 4G link (Network.emulateNetworkConditions), the files as the site's
//    compressed copies.
//   node web/bench.cjs SITE EMPTY_PAGE_DIR [RUNS]
// A missed target is reported on its line; the exit status is non-zero only when a page failed.
"use strict";

const fs = require("fs");
const os = require("os");
const path = require("path");
const puppeteer = require("puppeteer-core");
const { serve } = require("./serve.cjs");
const { launch } = require("./browser.cjs");

const PHONE = { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
const MB = 1024 * 1024;

const median = (values) => {
  const v = [...values].sort((a, b) => a - b);
  const n = v.length;
  return n % 2 ? v[(n - 1) / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
};

// The empty page's html: the game's, with the same start where it applies (its own wasm preloaded)
// and nothing it does not use (no packed assets, no storage).
function emptyPage(html, wasmBytes) {
  const swaps = [
    [/<script src="octogrid\.\w+\.js" integrity="[^"]+"/, '<script src="empty_page.js"'],
    [/<link rel="preload" href="octogrid\.\w+\.wasm"([^>]*) data-bytes="\d+"/, `<link rel="preload" href="empty_page.wasm"$1 data-bytes="${wasmBytes}"`],
    [/<link rel="preload" href="octogrid\.\w+\.data"[^>]*>\n/, ""],
    [/<script src="storage\.\w+\.js"[^>]*><\/script>\n/, ""],
  ];
  for (const [from, to] of swaps) {
    if (!from.test(html)) throw new Error(`index.html has changed: no ${from} to make the empty page from`);
    html = html.replace(from, to);
  }
  if (/octogrid\.|storage\./.test(html)) throw new Error("the empty page still loads something of the game's");
  return html;
}

// A fresh profile for every start: nothing cached, nothing saved.
async function firstFrame(browser, url) {
  const context = await browser.createBrowserContext();
  try {
    const page = await context.newPage();
    await page.setViewport(PHONE);
    await page.goto(url, { waitUntil: "load" });
    await page.waitForFunction(() => window.octogrid && window.octogrid.firstFrame !== null, { timeout: 60000 });
    return page.evaluate(() => window.octogrid.firstFrame);
  } finally {
    await context.close();
  }
}

// The page's long tasks (50 ms and more, as the browser reports them) that start in its first 5 s,
// from a fresh start with the CPU slowed 4 times, as on a modest phone: [[start, duration] ms, ...].
const THROTTLE = 4;
const EARLY_MS = 5000;
const SLOW_RUNS = 5; // fresh starts slowed, for each of the two figures
async function longTasks(browser, url) {
  const context = await browser.createBrowserContext();
  try {
    const page = await context.newPage();
    await page.setViewport(PHONE);
    const cdp = await page.createCDPSession();
    await cdp.send("Emulation.setCPUThrottlingRate", { rate: THROTTLE });
    await page.evaluateOnNewDocument(() => {
      window.longTasks = [];
      new PerformanceObserver((list) => {
        for (const entry of list.getEntries()) window.longTasks.push([entry.startTime, entry.duration]);
      }).observe({ type: "longtask", buffered: true });
    });
    await page.goto(url, { waitUntil: "load" });
    await page.waitForFunction((ms) => performance.now() > ms + 200, { timeout: 120000, polling: 200 }, EARLY_MS);
    return page.evaluate((ms) => window.longTasks.filter(([start]) => start < ms), EARLY_MS);
  } finally {
    await context.close();
  }
}

// A phone's link at its slower end (a throttled 4G: 1.6 Mbit/s down, 750 kbit/s up, 150 ms away), over
// which the page's first frame is timed from a fresh start, its files coming as their compressed copies.
const SLOW_4G = { download: (1.6 * 1e6) / 8, upload: (750 * 1e3) / 8, latency: 150 };
async function firstFrameOn4G(browser, url) {
  const context = await browser.createBrowserContext();
  try {
    const page = await context.newPage();
    await page.setViewport(PHONE);
    await page.emulateNetworkConditions(SLOW_4G);
    await page.goto(url, { waitUntil: "load", timeout: 120000 });
    await page.waitForFunction(() => window.octogrid && window.octogrid.firstFrame !== null, { timeout: 120000 });
    return page.evaluate(() => window.octogrid.firstFrame);
  } finally {
    await context.close();
  }
}

// Each file as it is served: as it is, or its precompressed copy where the site has one.
function downloadSize(site) {
  const names = fs.readdirSync(site);
  const size = (name) => fs.statSync(path.join(site, name)).size;
  const served = (name, ext) => (names.includes(name + ext) ? size(name + ext) : size(name));
  let raw = 0;
  let gzip = 0;
  let brotli = 0;
  for (const name of names.filter((n) => !/\.(br|gz)$/.test(n))) {
    raw += size(name);
    gzip += served(name, ".gz");
    brotli += served(name, ".br");
  }
  return { raw, gzip, brotli };
}

async function main() {
  const [site, emptyDir, runsArg] = process.argv.slice(2);
  if (!site || !emptyDir) {
    console.error("usage: node web/bench.cjs SITE EMPTY_PAGE_DIR [RUNS]");
    process.exit(2);
  }
  const runs = Math.max(1, Number(runsArg || 11));

  // The empty page is served beside the site, with the same page script.
  const root = fs.mkdtempSync(path.join(os.tmpdir(), "octogrid-web-bench-"));
  for (const name of fs.readdirSync(site)) fs.copyFileSync(path.join(site, name), path.join(root, name));
  for (const name of ["empty_page.js", "empty_page.wasm"])
    fs.copyFileSync(path.join(emptyDir, name), path.join(root, name));
  fs.writeFileSync(path.join(root, "empty.html"), emptyPage(fs.readFileSync(path.join(site, "index.html"), "utf8"),
    fs.statSync(path.join(emptyDir, "empty_page.wasm")).size));

  const server = await serve(root);
  const base = `http://127.0.0.1:${server.address().port}/`;
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "octogrid-chromium-"));
  const browser = await launch(puppeteer, profile);
  const game = [];
  const empty = [];
  // Each start's longest early task (0 when none reached 50 ms) and how many of 50 ms or more it had,
  // for the game's page and the empty one.
  const slowed = { game: { longest: [], long: [] }, empty: { longest: [], long: [] } };
  const on4G = [];
  try {
    // One untimed start of each warms the browser and the machine's file cache.
    for (let i = -1; i < runs; i++) {
      const g = await firstFrame(browser, `${base}index.html`);
      const e = await firstFrame(browser, `${base}empty.html`);
      if (i >= 0) game.push(g), empty.push(e);
    }
    for (let i = 0; i < SLOW_RUNS; i++) {
      for (const [which, page] of [["game", "index.html"], ["empty", "empty.html"]]) {
        const tasks = await longTasks(browser, `${base}${page}`);
        slowed[which].longest.push(Math.max(0, ...tasks.map(([, ms]) => ms)));
        slowed[which].long.push(tasks.length);
      }
      on4G.push(await firstFrameOn4G(browser, `${base}index.html`));
    }
  } finally {
    await browser.close();
    server.close();
    fs.rmSync(profile, { recursive: true, force: true });
    fs.rmSync(root, { recursive: true, force: true });
  }

  // Each pair ran back to back, so the machine's load weighs on both alike: the ratio is taken per pair.
  const g = median(game);
  const e = median(empty);
  const ratio = median(game.map((ms, i) => ms / empty[i]));
  console.log(
    `web first frame: game ${g.toFixed(0)} ms, empty page ${e.toFixed(0)} ms, ratio ${ratio.toFixed(2)} ` +
      `(target <= 2.0) ${ratio <= 2 ? "ok" : "MISSED"}`,
  );
  const size = downloadSize(site);
  console.log(
    `web download: ${(size.raw / MB).toFixed(2)} MB, gzip ${(size.gzip / MB).toFixed(2)} MB, ` +
      `brotli ${(size.brotli / MB).toFixed(2)} MB (target gzip < 3 MB) ${size.gzip < 3 * MB ? "ok" : "MISSED"}`,
  );
  const tasks = (which) => {
    const { longest, long } = slowed[which];
    return `${median(longest).toFixed(0)} ms (worst ${Math.max(...longest).toFixed(0)} ms; ${median(long)} ` +
      "tasks of 50 ms or more a start)";
  };
  const worst = Math.max(...slowed.game.longest);
  const longestRatio = median(slowed.game.longest) / Math.max(1, median(slowed.empty.longest));
  console.log(
    `web longest task in the first ${EARLY_MS / 1000} s, the CPU ${THROTTLE} x slower: game ${tasks("game")}, ` +
      `empty page ${tasks("empty")}, ratio ${longestRatio.toFixed(2)} (target < 50 ms) ${worst < 50 ? "ok" : "MISSED"}`,
  );
  console.log(
    `web first frame on a slow 4G link (${SLOW_4G.download * 8 / 1e6} Mbit/s down, ${SLOW_4G.latency} ms away), ` +
      `the files compressed: ${median(on4G).toFixed(0)} ms (fastest ${Math.min(...on4G).toFixed(0)} ms)`,
  );
  console.log(`(medians of ${runs} pairs of fresh starts, the ratio the median of the pairs' ratios, and of ${SLOW_RUNS} ` +
    "fresh starts slowed, at 390x844 and a pixel ratio of 3)");
}

main().catch((error) => {
  console.error(`web bench: ${error.stack || error}`);
  process.exit(1);
});
