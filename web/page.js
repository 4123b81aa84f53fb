// The page around the game: it gives the program the canvas at the viewport's size (SDL follows a
// resize or a rotation at the device's pixel ratio), starts the sound on the first touch as browsers
// require, turns the browser's back gesture into the game's back key, passes on the address's
// options (?seed=N, ?test), and offers the hook the tests read the game through (window.octogrid).
"use strict";

(() => {
  const canvas = document.getElementById("canvas");
  const note = document.getElementById("note");

  const say = (text, action) => {
    note.textContent = text;
    if (action) {
      const button = document.createElement("button");
      button.textContent = action.label;
      button.addEventListener("click", action.run);
      note.append(document.createElement("br"), button);
    }
    note.classList.toggle("gone", !text);
  };

  // The canvas is as large as the viewport in CSS pixels; SDL multiplies by the pixel ratio.
  const size = () => {
    const w = Math.max(16, Math.min(8192, Math.round(canvas.clientWidth)));
    const h = Math.max(16, Math.min(8192, Math.round(canvas.clientHeight)));
    return `${w}x${h}`;
  };
  const args = ["--size", size()];
  // A fixed seed, for a test that wants the same pieces every time.
  const seed = new URLSearchParams(location.search).get("seed");
  if (seed && /^\d{1,9}$/.test(seed)) args.push("--seed", seed);

  const hook = {
    firstFrame: null, // ms after navigation when the first frame was drawn
    quit: false,
    logs: [],
    // The same JSON as a script's `dump`.
    dump: () => JSON.parse(Module.ccall("octo_dump", "string", [], [])),
    // Where a tap on NAME would land, [x, y] in CSS pixels of the canvas, or null.
    where: (name) => JSON.parse(Module.ccall("octo_where", "string", ["string"], [name])),
    // {press, drop}: where to pick up waiting piece SLOT and let it go to land on cell (x, y).
    gesture: (slot, x, y) =>
      JSON.parse(Module.ccall("octo_gesture", "string", ["number", "number", "number"], [slot, x, y])),
  };
  window.octogrid = hook;

  const log = (text) => {
    hook.logs.push(text);
    if (hook.logs.length > 500) hook.logs.shift();
    console.log(text);
  };

  // Test mode, as `--test` on the desktop: stages come from the level server, through the browser's
  // fetch. `level-url` may name another server on this same site only, so that a link cannot send the
  // page to someone else's.
  const query = new URLSearchParams(location.search);
  if (query.has("test")) {
    args.push("--test");
    const wanted = query.get("level-url");
    if (wanted) {
      let url = null;
      try {
        url = new URL(wanted, location.href);
      } catch (e) {}
      if (url && url.origin === location.origin) args.push("--level-url", url.href);
      else log(`level-url refused: ${wanted} is not on this site`);
    }
  }

  window.Module = {
    canvas,
    arguments: args,
    print: log,
    printErr: log,
    postMainLoop() {
      if (hook.firstFrame !== null) return;
      hook.firstFrame = performance.now();
      say("");
    },
    // What the page says while the game cannot start yet (storage.js).
    octoNote: say,
    octoQuit() {
      hook.quit = true;
      say("Octogrid has closed.", { label: "Play again", run: () => location.reload() });
    },
    onAbort(what) {
      say(`Octogrid stopped: ${what}`, { label: "Reload", run: () => location.reload() });
    },
  };
  window.addEventListener("error", (e) => log(`page error: ${e.message}`));

  // Sound: SDL's audio context stays suspended until the player touches the page.
  const gestures = ["pointerup", "touchend", "keydown", "click"];
  const wake = () => {
    const audio = Module.SDL2 && Module.SDL2.audioContext;
    if (audio && audio.state !== "running") audio.resume();
    trapBack();
  };
  gestures.forEach((type) => window.addEventListener(type, wake, { capture: true, passive: true }));

  // The back gesture: an extra history entry, pushed on the first touch (browsers skip entries
  // made without one), is taken back by the gesture; the game gets its back key and the entry returns.
  let trapped = false;
  const trapBack = () => {
    if (trapped || hook.quit) return;
    trapped = true;
    history.pushState({ octogrid: true }, "");
  };
  window.addEventListener("popstate", () => {
    if (!trapped || hook.quit) return;
    Module._octo_back();
    history.pushState({ octogrid: true }, "");
  });

  // A long press or a pinch must not open a menu or zoom the page.
  canvas.addEventListener("contextmenu", (e) => e.preventDefault());
  document.addEventListener("gesturestart", (e) => e.preventDefault());
  document.addEventListener("dblclick", (e) => e.preventDefault());

  // Ask the browser not to evict the saved game under storage pressure; it may say no.
  if (navigator.storage && navigator.storage.persist) navigator.storage.persist().catch(() => {});
})();
