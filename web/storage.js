// Runs inside the program's script, before main: the data folder (saved values, the game in
// progress) is kept in the browser's IndexedDB. It is read back before the game starts, and written
// out after the game syncs a file there, which its writer does at the end of every atomic write.
//
// Each write-out is one IndexedDB transaction holding the whole folder as it stands between two
// frames, so a page closed in the middle of one keeps the last complete copy. A storage the browser
// refuses, cannot read, cuts off or finds full is logged, and the game goes on with the folder in
// memory. A folder that could not be read is never written over. One tab at a time holds the folder,
// as one process does on the desktop: a second tab waits until the first one closes.
const octogridData = "/data";
// Read as the program starts, before preRun.
Module.arguments = [].concat(Module.arguments || [], ["--data-dir", octogridData]);

Module.preRun = [].concat(Module.preRun || [], () => {
  const DB = "octogrid";
  const STORE = "files";
  const FOLDER = "folder"; // a stored folder's value; a file's is its bytes
  const say = (line) => (Module.printErr || console.warn)(line);
  const describe = (e) => `${(e && (e.message || e.name)) || e || "no reason given"}`;
  const tell = (text) => Module.octoNote && Module.octoNote(text);

  FS.mkdirTree(octogridData);
  addRunDependency("octogrid-data");
  const start = () => removeRunDependency("octogrid-data");

  let db = null;
  let kept = null; // what the browser holds: name -> bytes or FOLDER; null: nothing is written out

  // The folder as it stands, name (from the folder) -> bytes or FOLDER.
  const snapshot = () => {
    const all = new Map();
    const walk = (dir, prefix) => {
      for (const name of FS.readdir(dir)) {
        if (name === "." || name === "..") continue;
        const path = `${dir}/${name}`;
        const mode = FS.stat(path).mode;
        if (FS.isDir(mode)) {
          all.set(prefix + name, FOLDER);
          walk(path, `${prefix}${name}/`);
        } else if (FS.isFile(mode)) {
          all.set(prefix + name, FS.readFile(path));
        }
      }
    };
    walk(octogridData, "");
    return all;
  };

  const same = (a, b) => {
    if (a === b) return true;
    if (!(a instanceof Uint8Array) || !(b instanceof Uint8Array) || a.length !== b.length) return false;
    for (let i = 0; i < a.length; i++) if (a[i] !== b[i]) return false;
    return true;
  };

  // One write-out at a time; a save during one is written by the next.
  let writing = false;
  let again = false;
  let failing = false;
  const written = (error) => {
    writing = false;
    if (error && !failing) say(`saved values not kept by the browser: ${describe(error)}`);
    else if (!error && failing) say("saved values are kept by the browser again");
    failing = Boolean(error);
    if (again) {
      again = false;
      writeOut();
    }
  };
  const writeOut = () => {
    if (!kept) return;
    if (writing) {
      again = true;
      return;
    }
    const now = snapshot();
    // (No destructuring here: the build's minifier prints it wrongly.)
    const changed = [...now.keys()].filter((name) => !same(kept.get(name), now.get(name)));
    const gone = [...kept.keys()].filter((name) => !now.has(name));
    if (!changed.length && !gone.length) return;
    writing = true;
    let over = false;
    const end = (error) => {
      if (over) return;
      over = true;
      if (!error) kept = now;
      written(error);
    };
    let transaction;
    try {
      transaction = db.transaction(STORE, "readwrite");
      transaction.oncomplete = () => end(null);
      // A failed request aborts the whole transaction: nothing of this write-out is kept.
      transaction.onabort = () => end(transaction.error || new DOMException("cut off", "AbortError"));
      const store = transaction.objectStore(STORE);
      for (const name of changed) store.put(now.get(name), name);
      for (const name of gone) store.delete(name);
    } catch (e) {
      // (A closed database throws here: the player cleared the site's storage.)
      try {
        if (transaction) transaction.abort();
      } catch (ignored) {}
      end(e);
    }
  };

  // Written out once the frame that saved is over, so that a save is never kept half done.
  let queued = false;
  const sync = (stream) => {
    if (kept && !queued && (stream.path + "/").startsWith(octogridData + "/")) {
      queued = true;
      queueMicrotask(() => {
        queued = false;
        writeOut();
      });
    }
    return 0;
  };
  for (const ops of [MEMFS.ops_table.file.stream, MEMFS.ops_table.dir.stream]) ops.fsync = sync;

  // Reads everything back in one transaction; the folder is filled only when all of it came.
  const readBack = (database) => {
    let over = false;
    const fail = (e) => {
      if (over) return;
      over = true;
      unreadable(e);
    };
    const names = [];
    const values = [];
    let transaction;
    try {
      transaction = database.transaction(STORE, "readonly");
      transaction.onabort = () => fail(transaction.error);
      transaction.oncomplete = () => {
        if (over) return;
        try {
          const read = new Map(names.map((name, i) => [String(name), values[i]]));
          for (const name of [...read.keys()].sort()) {
            const path = `${octogridData}/${name}`;
            if (read.get(name) === FOLDER) FS.mkdirTree(path);
            else FS.writeFile(path, new Uint8Array(read.get(name)));
          }
          db = database;
          kept = read;
        } catch (e) {
          fail(e);
          return;
        }
        over = true;
        start();
      };
      const store = transaction.objectStore(STORE);
      store.getAllKeys().onsuccess = (e) => names.push(...e.target.result);
      store.getAll().onsuccess = (e) => values.push(...e.target.result);
    } catch (e) {
      try {
        if (transaction) transaction.abort();
      } catch (ignored) {}
      fail(e);
    }
  };
  const unreadable = (e) => {
    say(`saved values stay in memory only: the browser's storage cannot be read (${describe(e)})`);
    start();
  };

  const open = () => {
    let request;
    try {
      request = indexedDB.open(DB, 1); // a blocked storage may throw here already
    } catch (e) {
      unreadable(e);
      return;
    }
    request.onupgradeneeded = () => request.result.createObjectStore(STORE);
    request.onsuccess = () => readBack(request.result);
    request.onerror = (e) => {
      e.preventDefault();
      unreadable(request.error);
    };
  };

  if (typeof indexedDB == "undefined" || !indexedDB) {
    say("saved values stay in memory only: the browser offers no storage to this page");
    start();
    return;
  }
  // Held for as long as the page lives. Without the lock service (a page not served over HTTPS or
  // from this machine) a second tab is not held back.
  const locks = typeof navigator == "object" && navigator.locks;
  if (!locks) {
    open();
    return;
  }
  const hold = () => new Promise(() => {});
  let opened = false;
  const openOnce = () => {
    if (opened) return;
    opened = true;
    open();
  };
  locks
    .request(DB, { ifAvailable: true }, (lock) => {
      if (lock) {
        openOnce();
        return hold();
      }
      say("Octogrid is open in another tab: this one starts when that one closes");
      tell("Octogrid is open in another tab.\nIt starts here when that tab is closed.");
      locks
        .request(DB, () => {
          tell("Loading…");
          openOnce();
          return hold();
        })
        .catch(openOnce);
      return null;
    })
    .catch(openOnce);
});
