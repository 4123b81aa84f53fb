// A static file server for the web site, on 127.0.0.1 only: `./run web --serve` and the browser
// tests use it. It sends what any host of the site must (README.md, "Playing in a browser"):
//  - each file's type (the wasm as application/wasm, or it cannot compile while it downloads);
//  - a file named for its content (NAME.HASH.EXT) may be kept for a year and never asked for again;
//    every other one (the page, the manifest, the service worker) is asked for again each time;
//  - NAME.br or NAME.gz in its place when the browser takes that encoding and the site has it.
// Given a games server (http on this machine), requests under /v1/ go to it, so that the page can
// sign in to it as its own site (`?games-server=/`).
//   node web/serve.cjs DIR [PORT] [GAMES_SERVER]
"use strict";

const fs = require("fs");
const http = require("http");
const path = require("path");
const { HASHED } = require("./site.cjs");

const TYPES = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".wasm": "application/wasm",
  ".data": "application/octet-stream",
  ".webmanifest": "application/manifest+json",
  ".json": "application/json",
  ".png": "image/png",
};
const ENCODINGS = [
  ["br", ".br"],
  ["gzip", ".gz"],
];

// The encodings REQUEST's browser takes, by name.
const accepted = (request) =>
  new Set(
    String(request.headers["accept-encoding"] || "")
      .split(",")
      .map((part) => part.trim().split(";"))
      .filter(([, q]) => !q || !/^q=0(\.0*)?$/.test(q.trim()))
      .map(([name]) => name.trim().toLowerCase()),
  );

// Passes REQUEST on to the games server at BASE and its answer back, as they are.
function forward(base, request, response) {
  const target = new URL(request.url, base);
  const onward = http.request(
    target,
    { method: request.method, headers: { ...request.headers, host: target.host } },
    (answer) => {
      response.writeHead(answer.statusCode, answer.headers);
      answer.pipe(response);
    },
  );
  onward.on("error", () => response.writeHead(502, { "Content-Type": "application/json" }).end('{"error": "no games server"}'));
  request.pipe(onward);
}

// Serves DIR on 127.0.0.1:PORT (0: any free port), /v1/ from GAMES_SERVER if given; resolves to the
// listening server.
function serve(dir, port = 0, gamesServer = null) {
  const root = path.resolve(dir);
  if (gamesServer && !/^http:\/\/(127\.0\.0\.1|localhost|\[::1\])(:\d+)?\/?$/.test(gamesServer))
    throw new Error(`the games server must be http on this machine: ${gamesServer}`);
  const server = http.createServer((request, response) => {
    if (gamesServer && request.url.startsWith("/v1/")) {
      forward(gamesServer, request, response);
      return;
    }
    if (request.method !== "GET" && request.method !== "HEAD") {
      response.writeHead(405, { Allow: "GET, HEAD" }).end();
      return;
    }
    let name;
    try {
      name = decodeURIComponent(new URL(request.url, "http://localhost").pathname);
    } catch {
      name = "\0";
    }
    if (name.includes("\0")) {
      response.writeHead(400).end(); // (a file name cannot hold one: fs would throw)
      return;
    }
    if (name.endsWith("/")) name += "index.html";
    const file = path.join(root, path.normalize(name));
    // Nothing outside the site, whatever the path says.
    if (file !== root && !file.startsWith(root + path.sep)) {
      response.writeHead(403).end();
      return;
    }
    const headers = {
      "Content-Type": TYPES[path.extname(file)] || "application/octet-stream",
      "X-Content-Type-Options": "nosniff",
      "Cache-Control": HASHED.test(file) ? "public, max-age=31536000, immutable" : "no-cache",
      Vary: "Accept-Encoding",
    };
    const takes = accepted(request);
    const tries = ENCODINGS.filter(([encoding]) => takes.has(encoding)).map(([encoding, ext]) => [encoding, file + ext]);
    tries.push([null, file]);
    const next = () => {
      const [encoding, candidate] = tries.shift();
      fs.readFile(candidate, (error, body) => {
        if (error && tries.length) {
          next();
          return;
        }
        if (error) {
          response.writeHead(404, { "Content-Type": "text/plain" }).end("not found\n");
          return;
        }
        if (encoding) headers["Content-Encoding"] = encoding;
        headers["Content-Length"] = body.length;
        response.writeHead(200, headers);
        response.end(request.method === "HEAD" ? undefined : body);
      });
    };
    next();
  });
  return new Promise((resolve, reject) => {
    server.once("error", reject);
    server.listen(port, "127.0.0.1", () => resolve(server));
  });
}

module.exports = { serve, TYPES };

if (require.main === module) {
  const [dir, port, gamesServer] = process.argv.slice(2);
  if (!dir) {
    console.error("usage: node web/serve.cjs DIR [PORT] [GAMES_SERVER]");
    process.exit(2);
  }
  serve(dir, Number(port || 8080), gamesServer || null).then(
    (server) => console.log(`Octogrid is served at http://127.0.0.1:${server.address().port}/ (Ctrl-C stops)`),
    (error) => {
      console.error(`cannot serve ${dir}: ${error.message}`);
      process.exit(1);
    },
  );
}
