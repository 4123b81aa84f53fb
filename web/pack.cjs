// Packs the assets folder into the one file the page downloads beside the program (octogrid.data);
// web/assets.js puts it back into the program's file system. The file starts with its index, a
// little-endian 32-bit length and that much JSON, [[path, size], ...] with paths relative to the
// folder; the files' bytes follow, in the index's order. The file is written only when it changes.
//   node web/pack.cjs ASSETS_DIR OUT
"use strict";

const fs = require("fs");
const path = require("path");

// What CMake keeps in the folder (it is also a build directory) is not the game's.
const cmakes = (name) => name === "CMakeFiles" || name === "Makefile" || name.endsWith(".cmake");

function files(dir, prefix = "") {
  const found = [];
  for (const entry of fs.readdirSync(dir, { withFileTypes: true }).sort((a, b) => (a.name < b.name ? -1 : 1))) {
    if (cmakes(entry.name)) continue;
    const name = prefix + entry.name;
    if (entry.isDirectory()) found.push(...files(path.join(dir, entry.name), `${name}/`));
    else if (entry.isFile()) found.push(name);
  }
  return found;
}

function pack(dir) {
  const names = files(dir);
  const bodies = names.map((name) => fs.readFileSync(path.join(dir, name)));
  const index = Buffer.from(JSON.stringify(names.map((name, i) => [name, bodies[i].length])));
  const length = Buffer.alloc(4);
  length.writeUInt32LE(index.length);
  return Buffer.concat([length, index, ...bodies]);
}

const [dir, out] = process.argv.slice(2);
if (!dir || !out) {
  console.error("usage: node web/pack.cjs ASSETS_DIR OUT");
  process.exit(2);
}
const packed = pack(dir);
let old = null;
try {
  old = fs.readFileSync(out);
} catch {}
if (!old || !old.equals(packed)) fs.writeFileSync(out, packed);
