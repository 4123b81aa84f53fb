// The page's storage, run before the program's script: the data folder (saved values, the game in
// progress) is kept in the browser's IndexedDB. It is read back before the game starts, and written
// out after the game syncs a file there, which its writer does at the end of every atomic write.
// The read starts with the page, while the program is still downloading and compiling; the program's
// preRun fills the folder with it, and waits only when it has not come yet.
//
// Each write-out is one IndexedDB transaction holding the whole folder as it stands between two
// frames, so a page closed in the middle of one keeps the last complete copy. A storage the browser
// refuses, cannot read, cuts off or finds full is logged, the player is told, and the game goes on
// with the folder in memory. A folder that could not be read is never written over. One tab at a time holds the folder,
// as one process does on the desktop: a second tab waits until the first one closes.
//
// FS, MEMFS, addRunDependency and removeRunDependency are the program's script's own globals: they are
// used only from its preRun on.
"use strict";

(() => {
  const Module = (window.Module = window.Module || {});
  const octogridData = "/data";
  // Read as the program starts, before preRun.
  Module.arguments = [].concat(Module.arguments || [], ["--data-dir", octogridData]);

  const DB = "octogrid";
  const STORE = "files";
  const FOLDER = "folder"; // a stored folder's value; a file's is its bytes
  const say = (line) => (Module.printErr || console.warn)(line);
  const describe = (e) => `${(e && (e.message || e.name)) || e || "no reason given"}`;
  const tell = (text) => Module.octoNote && Module.octoNote(text);
  // The player is told (once, by the page) that progress cannot be kept on this device.
  const unkept = () => Module.octoUnkept && Module.octoUnkept();

  let db = null;
  let kept = null; // what the browser holds: name -> bytes or FOLDER; null: nothing is written out

  // The read's result: null while it runs, then {database, read: name -> stored value}, or {} when
  // there is nothing to read from (logged).
  let result = null;
  let arrived = null; // preRun's, when it came before the result
  const finish = (value) => {
    if (result) return;
    result = value;
    if (arrived) arrived();
  };
  const lost = (e) => {
    say(`saved values stay in memory only: the browser's storage cannot be read (${describe(e)})`);
    unkept();
  };
  const unreadable = (e) => {
    lost(e);
    finish({});
  };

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
    if (error && !failing) {
      say(`saved values not kept by the browser: ${describe(error)}`);
      unkept();
    }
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
  // Reads everything back in one transaction; the folder takes it only when all of it came.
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
        over = true;
        finish({ database, read: new Map(names.map((name, i) => [String(name), values[i]])) });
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

  // The database is opened at once, while the lock is asked for; it is read once the lock is held.
  const begin = () => {
    if (typeof indexedDB == "undefined" || !indexedDB) {
      say("saved values stay in memory only: the browser offers no storage to this page");
      unkept();
      finish({});
      return;
    }
    let opened = null; // {database} or {error}
    let held = false;
    const read = () => {
      if (!opened || !held) return;
      if (opened.database) readBack(opened.database);
      else unreadable(opened.error);
    };
    const open = (value) => {
      opened = value;
      read();
    };
    try {
      const request = indexedDB.open(DB, 1); // a blocked storage may throw here already
      request.onupgradeneeded = () => request.result.createObjectStore(STORE);
      request.onsuccess = () => open({ database: request.result });
      request.onerror = (e) => {
        e.preventDefault();
        open({ error: request.error });
      };
    } catch (e) {
      open({ error: e });
    }
    const hold = () => {
      if (held) return;
      held = true;
      read();
    };
    // Held for as long as the page lives. Without the lock service (a page not served over HTTPS or
    // from this machine) a second tab is not held back.
    const locks = typeof navigator == "object" && navigator.locks;
    if (!locks) {
      hold();
      return;
    }
    const forever = () => new Promise(() => {});
    locks
      .request(DB, { ifAvailable: true }, (lock) => {
        if (lock) {
          hold();
          return forever();
        }
        say("Octogrid is open in another tab: this one starts when that one closes");
        tell("Octogrid is open in another tab.\nIt starts here when that tab is closed.");
        locks
          .request(DB, () => {
            tell(null);
            hold();
            return forever();
          })
          .catch(hold);
        return null;
      })
      .catch(hold);
  };
  begin();

  // The program's file system exists from here on.
  Module.preRun = [].concat(Module.preRun || [], () => {
    FS.mkdirTree(octogridData);
    for (const ops of [MEMFS.ops_table.file.stream, MEMFS.ops_table.dir.stream]) ops.fsync = sync;
    const fill = () => {
      const read = result.read;
      if (!read) return;
      try {
        for (const name of [...read.keys()].sort()) {
          const path = `${octogridData}/${name}`;
          if (read.get(name) === FOLDER) FS.mkdirTree(path);
          else FS.writeFile(path, new Uint8Array(read.get(name)));
        }
      } catch (e) {
        lost(e);
        return;
      }
      db = result.database;
      kept = read;
    };
    if (result) {
      fill();
      return;
    }
    addRunDependency("octogrid-data");
    arrived = () => {
      fill();
      removeRunDependency("octogrid-data");
    };
  });
})();
