// The page around the game: it downloads the program's wasm and packed assets itself (the preloaded
// copies), showing the bytes as they come, and watches the start: a download, script or program that
// fails or stalls before the first frame ends in a plain message with a Reload button, the reason in
// the console. It gives the program the canvas at the viewport's size (SDL follows a resize or a
// rotation at the device's pixel ratio), starts the sound on the first touch as browsers require,
// turns the browser's back gesture into the game's back key, passes on the address's options
// (?seed=N, ?test), and offers the hook the tests read the game through (window.octogrid).
"use strict";

(() => {
  const canvas = document.getElementById("canvas");
  const note = document.getElementById("note");
  const bar = document.getElementById("bar");

  const say = (text, action) => {
    note.textContent = text;
    if (action) {
      const button = document.createElement("button");
      button.textContent = action.label;
      button.addEventListener("click", action.run);
      note.append(document.createElement("br"), button);
    }
    note.classList.toggle("gone", !text);
    bar.classList.add("gone");
  };
  const reload = { label: "Reload", run: () => location.reload() };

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
    failed: null, // why the start failed, as logged
    logs: [],
    // The same JSON as a script's `dump`.
    dump: () => JSON.parse(Module.ccall("octo_dump", "string", [], [])),
    // Where a tap on NAME would land, [x, y] in CSS pixels of the canvas, or null.
    where: (name) => JSON.parse(Module.ccall("octo_where", "string", ["string"], [name])),
    // [width, height] of what a tap on NAME presses, in CSS pixels, or null.
    size: (name) => JSON.parse(Module.ccall("octo_size", "string", ["string"], [name])),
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

  // The start's watchdog: any sign of life (bytes coming in, the script run, the program compiled)
  // gives the start another STALL_MS; a start that shows none for that long has stalled, however it
  // did. It holds while the page is hidden (no frames are drawn then) and while the page waits on
  // purpose (another tab holds the saved game).
  const STALL_MS = 8000;
  let stall = null;
  let waiting = false;
  const alive = () => {
    clearTimeout(stall);
    if (hook.firstFrame !== null || hook.failed || waiting || document.hidden) return;
    stall = setTimeout(() => fail("network", `nothing came for ${STALL_MS / 1000} s`), STALL_MS);
  };
  document.addEventListener("visibilitychange", alive);

  // A start that cannot go on: the player reads what to do, the console why. `kind` is "network"
  // (something did not arrive) or "program" (it arrived and did not run).
  const fail = (kind, reason) => {
    if (hook.failed || hook.firstFrame !== null) return;
    hook.failed = reason;
    clearTimeout(stall);
    log(`Octogrid could not start: ${reason}`);
    say(kind === "network" ? "Octogrid could not be loaded.\nCheck your connection, then reload."
      : "Octogrid could not start.\nPlease reload the page.", reload);
  };

  // The downloads: the preloaded wasm and packed assets, counted as they come against their sizes as
  // the site was written (a compressed response's length is not its body's).
  const files = [...document.querySelectorAll('link[rel="preload"][as="fetch"]')].map((link) => ({
    url: link.href,
    bytes: Number(link.dataset.bytes),
    loaded: 0,
    counted: false, // whether its bytes are counted (see FAR_MS), once it starts to come
  }));
  const MB = 1024 * 1024;
  // Drawn once a frame at most, however many pieces of a download come in one, and only once the
  // start has taken a moment: a quick one (the files at hand) shows no bar at all, and draws nothing
  // but its game.
  const BAR_AFTER_MS = 300;
  let drawing = false;
  let slow = false;
  setTimeout(() => {
    slow = true;
    progress();
  }, BAR_AFTER_MS);
  const progress = () => {
    if (drawing || !slow) return;
    drawing = true;
    requestAnimationFrame(showProgress);
  };
  const showProgress = () => {
    drawing = false;
    if (hook.failed || waiting || hook.firstFrame !== null) return;
    const total = files.reduce((sum, f) => sum + (f.counted ? f.bytes : 0), 0);
    const loaded = files.reduce((sum, f) => sum + (f.counted ? f.loaded : 0), 0);
    note.textContent = `Loading… ${(loaded / MB).toFixed(1)} of ${(total / MB).toFixed(1)} MB`;
    note.classList.remove("gone");
    bar.classList.remove("gone");
    bar.firstElementChild.style.width = `${(100 * Math.min(loaded, total)) / total}%`;
  };
  // A failed download's error says which kind of fault it was (see fail): an error on the way or a
  // missing file is the network's; a whole file of the wrong size is another build's.
  const fault = (kind, message) => Object.assign(new Error(message), { kind });
  const request = (file) =>
    fetch(file.url, { credentials: "same-origin" }).then(
      (response) => {
        if (!response.ok) throw fault("network", `${response.status} ${response.statusText}`);
        return response;
      },
      (e) => {
        throw fault("network", e.message || String(e));
      },
    );
  // Reads BODY to its end, each piece to `take(piece, at)`; resolves once all of it came.
  const count = async (file, body, take) => {
    const reader = body.getReader();
    for (;;) {
      let piece;
      try {
        piece = await reader.read();
      } catch (e) {
        throw fault("network", e.message || String(e)); // the connection was cut
      }
      if (piece.done) break;
      if (file.loaded + piece.value.byteLength > file.bytes) break;
      take(piece.value, file.loaded);
      file.loaded += piece.value.byteLength;
      alive();
      progress();
    }
    if (file.loaded !== file.bytes) {
      reader.cancel().catch(() => {});
      throw fault("program", `not the ${file.bytes} bytes of this build`);
    }
  };
  const failed = (file) => (e) => fail(e.kind || "program", `${file.url}: ${e.message || e}`);
  const named = (ending) => files.find((f) => new URL(f.url).pathname.endsWith(ending));
  const wasmFile = named(".wasm");
  const dataFile = named(".data");
  // The wasm is counted as it comes, through a copy of its body: the response itself goes to the
  // compiler, which compiles while it downloads and keeps the compiled code for the next start only
  // for a response that came from its address.
  // The wasm is compiled as soon as it starts to come, while the page's script still downloads.
  // Counting its bytes means reading a copy of its body on the page's thread, which holds back the
  // compiler fed by the other by some 5 %: it is counted only when it comes from far (its first bytes
  // later than FAR_MS into the page), where the link sets the pace and the bar is worth showing. (So
  // are the packed assets.)
  const FAR_MS = 150;
  const wasm = request(wasmFile).then((response) => {
    wasmFile.counted = performance.now() > FAR_MS;
    const counted = wasmFile.counted ? count(wasmFile, response.clone().body, () => {}) : Promise.resolve();
    const type = response.headers.get("Content-Type");
    const compiled = /^application\/wasm\b/.test(type)
      ? WebAssembly.compileStreaming(response)
      : response.arrayBuffer().then((bytes) => {
          log(`the wasm came as ${type}, not application/wasm: compiled once it all came`);
          return WebAssembly.compile(bytes);
        });
    compiled.catch(() => {}); // (a wasm cut off fails both: the count says why)
    return { counted, compiled };
  });
  wasm.then((w) => w.counted).catch(failed(wasmFile));
  // The program's instance, once all of the wasm came: a wasm that is not this script's (another
  // build's) fails to link, or, counted, is of another size.
  const instantiate = (imports) =>
    wasm
      .then(({ counted, compiled }) => counted.then(() => compiled))
      .then((module) => WebAssembly.instantiate(module, imports).then((instance) => ({ instance, module })));
  // The packed assets: from far, read piece by piece into one buffer of their size for the bar;
  // from close by, in one go (off the page's thread).
  const data = dataFile
    ? request(dataFile).then(async (response) => {
        dataFile.counted = performance.now() > FAR_MS;
        if (dataFile.counted) {
          const bytes = new Uint8Array(dataFile.bytes);
          await count(dataFile, response.body, (piece, at) => bytes.set(piece, at));
          return bytes.buffer;
        }
        let buffer;
        try {
          buffer = await response.arrayBuffer();
        } catch (e) {
          throw fault("network", e.message || String(e)); // the connection was cut
        }
        if (buffer.byteLength !== dataFile.bytes) throw fault("program", `not the ${dataFile.bytes} bytes of this build`);
        return buffer;
      })
    : null;
  if (data) data.catch(failed(dataFile));
  alive();

  // The canvas's WebGL context, made while the program downloads, each step a task of its own: made
  // in the program's start (by SDL, with the same attributes, which then finds this one: a canvas
  // has one context of a kind), it held that task some 80 ms on a slow phone. Its extensions are
  // those the program's start enables (all it is offered but the debugging and context-losing ones),
  // a few a task; one enabled already is handed back at once. Cleared to the page's background: a
  // new context shows black until something is drawn on it.
  const CONTEXT = { alpha: false, depth: true, stencil: false, antialias: false };
  const EXTENSIONS_TURN_MS = 10;
  const enable = (gl, names) => {
    const until = performance.now() + EXTENSIONS_TURN_MS;
    while (names.length && performance.now() < until) gl.getExtension(names.shift());
    if (names.length) setTimeout(() => enable(gl, names), 0);
  };
  setTimeout(() => {
    const gl = canvas.getContext("webgl", CONTEXT);
    if (!gl) return; // the program finds out, and says so
    gl.clearColor(14 / 255, 18 / 255, 40 / 255, 1); // #0e1228
    gl.clear(gl.COLOR_BUFFER_BIT);
    gl.clearColor(0, 0, 0, 0); // as a new context has it, for the program
    const names = (gl.getSupportedExtensions() || []).filter((n) => !/lose_context|debug/.test(n));
    setTimeout(() => enable(gl, names), 0);
  }, 0);

  // A script that did not load (its error does not bubble: it is caught on the way down).
  window.addEventListener(
    "error",
    (e) => {
      if (e.target instanceof HTMLScriptElement) fail("network", `${e.target.src} did not load`);
    },
    true,
  );
  window.addEventListener("load", alive, true);

  // Test mode, as `--test` on the desktop: stages come from the level server, through the browser's
  // fetch. `level-url` may name another server on this same site only, so that a link cannot send the
  // page to someone else's.
  // A link's URL, relative to this page; null where it is not one.
  const urlOn = (text) => {
    try {
      return new URL(text, location.href);
    } catch (e) {
      return null;
    }
  };
  const query = new URLSearchParams(location.search);
  if (query.has("test")) {
    args.push("--test");
    const wanted = query.get("level-url");
    if (wanted) {
      const url = urlOn(wanted);
      if (url && url.origin === location.origin) args.push("--level-url", url.href);
      else log(`level-url refused: ${wanted} is not on this site`);
    }
  }

  // A games server to sign in to: https, or this page's own site; anything else is ignored (a link
  // must not send the player's token elsewhere). Plain http stays on this machine, as the program
  // itself insists: a token never crosses a network in the clear.
  const gamesServer = query.get("games-server");
  if (gamesServer) {
    const url = urlOn(gamesServer);
    const local = url && ["127.0.0.1", "localhost", "[::1]"].includes(url.hostname);
    if (url && (url.protocol === "https:" || (url.origin === location.origin && local)))
      args.push("--games-server", url.href);
    else log(`games-server ignored: ${gamesServer} is neither https nor this site`);
  }

  let unkeptSaid = false;
  window.Module = {
    canvas,
    arguments: args,
    print: log,
    printErr: log,
    // The program's instance (see instantiate).
    instantiateWasm(imports, receive) {
      instantiate(imports)
        .then((result) => {
          alive();
          receive(result.instance, result.module);
        })
        .catch(failed(wasmFile));
      return {};
    },
    // The packed assets (web/assets.js unpacks them). A failed download is the page's to report: the
    // promise then never settles.
    octoData: data && new Promise((resolve) => data.then(resolve, () => {})),
    // After each turn of the program's loop; the turns of its start (octoStarting) draw nothing yet.
    postMainLoop() {
      if (hook.firstFrame !== null || Module.octoStarting) return;
      hook.firstFrame = performance.now();
      clearTimeout(stall);
      say("");
      keepSite();
      showNotice();
    },
    // What the page says while the game waits on purpose (storage.js: another tab holds the saved
    // game); the watchdog holds meanwhile. null: the wait is over, the start goes on.
    octoNote(text) {
      waiting = text !== null;
      if (waiting) say(text);
      else progress();
      alive();
    },
    // Progress cannot be kept (storage.js: the browser refused its storage, or could not read or
    // write it): said once.
    octoUnkept() {
      if (unkeptSaid) return;
      unkeptSaid = true;
      notice("storage", { text: "Progress cannot be kept on this device.", label: "OK", run: () => {} });
    },
    octoQuit() {
      hook.quit = true;
      say("Octogrid has closed.", { label: "Play again", run: () => location.reload() });
    },
    onAbort(what) {
      log(`Octogrid stopped: ${what}`);
      if (hook.firstFrame === null) fail("program", `stopped: ${what}`);
      else say("Octogrid has stopped.\nReload to go on.", reload);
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

  // Notices over the game, at the top of the page, from the first frame on: one at a time, the one
  // wanted first on top. Each is a text and a button that does something and puts it away.
  const noticeBox = document.getElementById("notice");
  const notices = new Map(); // name -> {text, label, run}, in the order they were wanted
  const showNotice = () => {
    const [name, wanted] = [...notices][0] || [];
    if (!wanted || hook.firstFrame === null) {
      noticeBox.classList.add("gone");
      return;
    }
    if (noticeBox.dataset.name !== name) {
      const button = document.createElement("button");
      button.textContent = wanted.label;
      button.addEventListener("click", () => {
        notices.delete(name);
        showNotice();
        wanted.run();
      });
      const text = document.createElement("span");
      text.textContent = wanted.text;
      noticeBox.replaceChildren(text, button);
      noticeBox.dataset.name = name;
    }
    noticeBox.classList.remove("gone");
  };
  const notice = (name, wanted) => {
    if (wanted) notices.set(name, wanted);
    else notices.delete(name);
    showNotice();
  };

  // Offline and updates: the service worker (web/sw.js) keeps the whole site, registered once the
  // game has drawn (the start's downloads come first). A new build it finds waits for the next start,
  // so no page ever runs two builds; the menu offers it at once ("Restart": the page reloads into it),
  // never a game in play. A page that starts while a new build waits (a reload, with this build still
  // in use) takes it before anything is played.
  const workers = navigator.serviceWorker;
  let takingOver = false;
  const takeOver = (registration) => {
    takingOver = true;
    registration.waiting.postMessage("take over");
  };
  if (workers) {
    workers.addEventListener("controllerchange", () => {
      if (takingOver) location.reload();
    });
    workers.getRegistration().then(
      (registration) => {
        if (registration && registration.waiting && workers.controller) takeOver(registration);
      },
      () => {},
    );
  }
  let offered = false;
  const offerUpdate = (registration) => {
    if (offered) return;
    offered = true;
    const onMenu = () => {
      try {
        return !hook.quit && hook.where("classicMode") !== null;
      } catch (e) {
        return false; // (the program stopped)
      }
    };
    const update = { text: "A new version is ready.", label: "Restart", run: () => takeOver(registration) };
    setInterval(() => {
      if (!takingOver) notice("update", onMenu() ? update : null);
    }, 500);
  };
  const keepSite = () => {
    if (!workers) return;
    workers.register("sw.js").then(
      (registration) => {
        const installed = () => {
          if (registration.waiting && workers.controller) offerUpdate(registration);
        };
        installed();
        registration.addEventListener("updatefound", () => {
          const next = registration.installing;
          if (next) next.addEventListener("statechange", () => next.state === "installed" && installed());
        });
      },
      (e) => log(`the site is not kept for offline play: ${e.message || e}`),
    );
  };

  // Ask the browser not to evict the saved game under storage pressure; it may say no (until the
  // page is installed or often played, as a rule).
  if (navigator.storage && navigator.storage.persist)
    navigator.storage.persist().then(
      (kept) => log(kept ? "the browser keeps the saved game for good" : "the browser may clear the saved game when short of room"),
      () => {},
    );
})();
