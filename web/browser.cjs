// Debian's chromium as the tests and the benchmark start it: headless, nothing fetched from outside
// (no updates, sync, QUIC or background requests), a profile of its own, and the sandbox off only
// where chromium cannot have one (as root).
"use strict";

const CHROMIUM = process.env.CHROMIUM || "/usr/bin/chromium";

function launch(puppeteer, profileDir) {
  const args = [
    "--headless",
    "--disable-gpu",
    "--disable-quic",
    "--no-first-run",
    "--disable-background-networking",
    "--disable-component-update",
    "--disable-sync",
    `--user-data-dir=${profileDir}`,
    // As on a phone: a page makes no sound before the player touches it.
    "--autoplay-policy=user-gesture-required",
  ];
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  return puppeteer.launch({ executablePath: CHROMIUM, headless: true, args, protocolTimeout: 60000 });
}

module.exports = { launch };
