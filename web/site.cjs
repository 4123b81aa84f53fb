// Writes the static site from the folder of its files as the build leaves them (the page's files,
// the program, the packed assets, the icons): each preloaded file's size goes into index.html
// (data-bytes="NAME" becomes NAME's size in bytes), for the page's progress bar.
//   node web/site.cjs FILES OUT
"use strict";

const fs = require("fs");
const path = require("path");

// name -> bytes, the site as it is to be served.
function site(files) {
  const out = new Map(files);
  const html = files.get("index.html");
  if (!html) throw new Error("no index.html among the site's files");
  out.set(
    "index.html",
    Buffer.from(
      html.toString("utf8").replace(/data-bytes="([^"]+)"/g, (all, name) => {
        if (!files.has(name)) throw new Error(`index.html preloads ${name}, which is not among the site's files`);
        return `data-bytes="${files.get(name).length}"`;
      }),
    ),
  );
  return out;
}

const read = (dir) => new Map(fs.readdirSync(dir).sort().map((name) => [name, fs.readFileSync(path.join(dir, name))]));

// Writes the site of the files in FROM into OUT.
function write(from, out) {
  fs.mkdirSync(out, { recursive: true });
  for (const [name, body] of site(read(from))) fs.writeFileSync(path.join(out, name), body);
}

module.exports = { site, write };

if (require.main === module) {
  const [from, out] = process.argv.slice(2);
  if (!from || !out) {
    console.error("usage: node web/site.cjs FILES OUT");
    process.exit(2);
  }
  try {
    write(from, out);
  } catch (e) {
    console.error(`web/site.cjs: ${e.message}`);
    process.exit(1);
  }
}
