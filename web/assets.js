// Runs inside the program's script: the packed assets (octogrid.data, which the page downloads; see
// web/pack.cjs for its layout) are put into the program's file system at /assets before main. Each
// file becomes an in-memory node holding its slice of the download: far quicker than creating
// several hundred files one by one through the file system's paths, which was most of the time
// between the program's download and main.
(() => {
  const FILE = 0o100644; // a regular file, read by the game only
  let packed = null; // the download, once it has come
  let arrived = null; // preRun's, when it came before the download
  Module.octoData.then((buffer) => {
    packed = buffer;
    if (arrived) arrived();
  });

  const unpack = () => {
    const bytes = new Uint8Array(packed);
    const length = new DataView(packed).getUint32(0, true);
    const index = JSON.parse(new TextDecoder().decode(bytes.subarray(4, 4 + length)));
    const folders = new Map();
    const folder = (path) => {
      if (!folders.has(path)) {
        FS.mkdirTree(path);
        folders.set(path, FS.lookupPath(path).node);
      }
      return folders.get(path);
    };
    let at = 4 + length;
    // (No destructuring here: the build's minifier prints it wrongly.)
    for (const entry of index) {
      const name = entry[0];
      const size = entry[1];
      if (at + size > bytes.length) throw new Error(`${name} is cut short`);
      const slash = name.lastIndexOf("/");
      const parent = folder(slash < 0 ? "/assets" : `/assets/${name.slice(0, slash)}`);
      const node = MEMFS.createNode(parent, name.slice(slash + 1), FILE, 0);
      node.contents = bytes.subarray(at, at + size);
      node.usedBytes = size;
      at += size;
    }
    if (at !== bytes.length) throw new Error(`${bytes.length - at} bytes follow its last file`);
  };
  const fill = () => {
    try {
      unpack();
    } catch (e) {
      abort(`the packed assets are damaged: ${e.message || e}`);
    }
  };

  Module.preRun = [].concat(Module.preRun || [], () => {
    if (packed) {
      fill();
      return;
    }
    addRunDependency("octogrid-assets");
    arrived = () => {
      fill();
      removeRunDependency("octogrid-assets");
    };
  });
})();
