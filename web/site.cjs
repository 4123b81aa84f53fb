// Writes the static site from the folder of its files as the build leaves them (the page's files,
// the program, the packed assets, the icons):
//  - every file but the three a browser asks for by their own names (index.html, the manifest, the
//    service worker sw.js) is named for its content, NAME.HASH.EXT (12 hex digits of its SHA-256), so
//    that a host may let browsers keep it for good and no page ever gets a file of another build
//    under the same name; the page and the manifest name the others so;
//  - the service worker gets, written at its top, the build's name (BUILD: from the page and the
//    manifest, which name every other file) and the files it keeps (FILES);
//  - each script index.html runs gets its SHA-384 as its integrity;
//  - each preloaded file's size goes into index.html (data-bytes="NAME" becomes NAME's size in bytes),
//    for the page's progress bar and its check that a download is this build's;
//  - every file that compresses is written beside itself as NAME.br (Debian's brotli) and NAME.gz
//    (gzip), for a host to send to a browser that asks for them.
// Files a site written earlier left in OUT under such names are removed.
//   node web/site.cjs FILES OUT
"use strict";

const crypto = require("crypto");
const fs = require("fs");
const path = require("path");
const { spawn } = require("child_process");

const NAMED_AS_THEY_ARE = new Set(["index.html", "manifest.webmanifest", "sw.js"]);
const WORKER = "sw.js";
const HASHED = /\.[0-9a-f]{12}\.\w+$/; // a name this writes for a file's content
const COMPRESSED = new Set([".html", ".js", ".wasm", ".data", ".webmanifest"]);

const hashed = (name, body) => {
  const ext = path.extname(name);
  const hash = crypto.createHash("sha256").update(body).digest("hex").slice(0, 12);
  return `${name.slice(0, -ext.length)}.${hash}${ext}`;
};

// name -> bytes, the site as it is to be served, from the files name -> bytes.
function site(files) {
  for (const name of NAMED_AS_THEY_ARE)
    if (!files.has(name)) throw new Error(`no ${name} among the site's files`);
  const names = new Map(
    [...files].map(([name, body]) => [name, NAMED_AS_THEY_ARE.has(name) ? name : hashed(name, body)]),
  );
  const out = new Map();
  for (const [name, body] of files) {
    if (name === WORKER) continue;
    let text = NAMED_AS_THEY_ARE.has(name) ? body.toString("utf8") : null;
    if (text === null) {
      out.set(names.get(name), body);
      continue;
    }
    text = text.replace(/data-bytes="([^"]+)"/g, (all, file) => {
      if (!files.has(file)) throw new Error(`${name} preloads ${file}, which is not among the site's files`);
      return `data-bytes="${files.get(file).length}"`;
    });
    // A script of the site's is run only as it was written (a cache or a host that hands over
    // another build's script under its name fails it, as one that did not come).
    text = text.replace(/<script src="([^"]+)"/g, (all, file) => {
      if (!files.has(file)) return all;
      return `${all} integrity="sha384-${crypto.createHash("sha384").update(files.get(file)).digest("base64")}"`;
    });
    // Every quoted name of a file of the site is its new name.
    text = text.replace(/"([^"\s]+)"/g, (all, file) => (names.has(file) ? `"${names.get(file)}"` : all));
    out.set(name, Buffer.from(text));
  }
  const kept = [...out.keys()].filter((name) => name !== WORKER);
  const build = crypto.createHash("sha256").update(out.get("index.html")).update(out.get("manifest.webmanifest"));
  const head = `"use strict";\nconst BUILD = "${build.digest("hex").slice(0, 12)}";\nconst FILES = ${JSON.stringify(kept)};\n`;
  out.set(WORKER, Buffer.concat([Buffer.from(head), files.get(WORKER)]));
  return out;
}

// Runs COMMAND with BODY on its standard input; resolves to what it wrote.
const pipe = (command, args, body) =>
  new Promise((resolve, reject) => {
    const child = spawn(command, args, { stdio: ["pipe", "pipe", "inherit"] });
    const out = [];
    child.stdout.on("data", (chunk) => out.push(chunk));
    child.on("error", reject);
    child.on("close", (status) =>
      status === 0 ? resolve(Buffer.concat(out)) : reject(new Error(`${command} failed (${status})`)));
    child.stdin.end(body);
  });

// name -> bytes: the compressed copies of the site's files that come out smaller.
async function compressed(files) {
  const out = new Map();
  const jobs = [];
  for (const [name, body] of files) {
    if (!COMPRESSED.has(path.extname(name))) continue;
    for (const [ext, command, args] of [
      [".br", "brotli", ["--best", "--stdout"]],
      [".gz", "gzip", ["--best", "--no-name", "--stdout"]],
    ]) {
      jobs.push(
        pipe(command, args, body).then((small) => {
          if (small.length < body.length) out.set(name + ext, small);
        }),
      );
    }
  }
  await Promise.all(jobs);
  return out;
}

const read = (dir) => new Map(fs.readdirSync(dir).sort().map((name) => [name, fs.readFileSync(path.join(dir, name))]));

// Whether NAME in a site's folder is one this writes.
const written = (name) => {
  const plain = name.replace(/\.(br|gz)$/, "");
  return NAMED_AS_THEY_ARE.has(plain) || HASHED.test(plain);
};

// Writes the site of the files in FROM into OUT.
async function write(from, out) {
  const files = site(read(from));
  for (const [name, body] of await compressed(files)) files.set(name, body);
  fs.mkdirSync(out, { recursive: true });
  for (const name of fs.readdirSync(out)) if (written(name) && !files.has(name)) fs.rmSync(path.join(out, name));
  for (const [name, body] of files) fs.writeFileSync(path.join(out, name), body);
}

module.exports = { site, write, HASHED };

if (require.main === module) {
  const [from, out] = process.argv.slice(2);
  if (!from || !out) {
    console.error("usage: node web/site.cjs FILES OUT");
    process.exit(2);
  }
  write(from, out).catch((e) => {
    console.error(`web/site.cjs: ${e.message}`);
    process.exit(1);
  });
}
