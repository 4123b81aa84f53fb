// Runs inside the program's script, before main: the data folder (saved values, the game in
// progress) lives in the browser's IndexedDB. It is read back before the game starts, and written out
// whenever the game syncs a file there, which its writer does at the end of every atomic write.
// A storage the browser refuses (a private window, a full disk) is logged; the game goes on with the
// folder in memory.
const octogridData = "/data";
// Read as the program starts, before preRun.
Module.arguments = [].concat(Module.arguments || [], ["--data-dir", octogridData]);

Module.preRun = [].concat(Module.preRun || [], () => {
  const say = (line) => (Module.printErr || console.warn)(line);
  const describe = (e) =>
    e && e.name === "ErrnoError" ? `file error ${e.errno}` : `${(e && (e.message || e.name)) || e}`;
  FS.mkdirTree(octogridData);
  let storage;
  try {
    storage = typeof indexedDB != "undefined" && indexedDB; // a blocked storage may throw here already
  } catch (e) {
    storage = null;
  }
  if (!storage) {
    say("saved values stay in memory only: the browser offers no storage to this page");
    return;
  }
  FS.mount(IDBFS, {}, octogridData);

  // One write at a time; writes asked for meanwhile are folded into one more.
  let writing = false;
  let again = false;
  let failing = false;
  const persist = () => {
    if (writing) {
      again = true;
      return;
    }
    writing = true;
    FS.syncfs(false, (e) => {
      writing = false;
      if (again) {
        // The folder changed under this pass (a file renamed away fails it): the next one tells.
        again = false;
        persist();
        return;
      }
      if (e && !failing) say(`saved values not kept by the browser: ${describe(e)}`);
      else if (!e && failing) say("saved values are kept by the browser again");
      failing = Boolean(e);
    });
  };
  const sync = (stream) => {
    if (stream.node.mount.type === IDBFS) persist();
    return 0;
  };
  // The folder's nodes are MEMFS nodes: syncing a file or the folder there writes them out.
  for (const ops of [MEMFS.ops_table.file.stream, MEMFS.ops_table.dir.stream]) ops.fsync = sync;

  addRunDependency("octogrid-data");
  FS.syncfs(true, (e) => {
    if (e) say(`saved values stay in memory only: the browser's storage cannot be read (${describe(e)})`);
    removeRunDependency("octogrid-data");
  });
});
