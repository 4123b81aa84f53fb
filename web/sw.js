// The site's service worker: it keeps one build of the whole site, so that the game starts offline
// after its first visit, as an installed app would. web/site.cjs writes above this BUILD (the build's
// name) and FILES (the site's files, relative to this worker's folder).
//
// Each build is one cache, filled whole at install: a file that does not come, or a page that is
// not of this worker's build (the host changed meanwhile), fails the install, to be tried again at
// the next check. A new build's worker waits while a page of the old one is open (the browser checks
// for it at every start), and takes over when none is, or at once when a page asks (the page does so
// only before its game starts or from its menu); its pages are then served from its own cache and the
// old build's is dropped. Every file but the page and the manifest is named for its content, so a
// page of one build can never be handed a file of another. (Strict: site.cjs says so above.)

const CACHE = `octogrid-${BUILD}`;
const SCOPE = new URL(self.registration.scope);
const KEPT = new Set(FILES);

// Which kept file REQUEST asks for, or null: the page for a visit to the site's folder (whatever its
// query), a kept file by its name; anything else (a level server's files in test mode) is not the
// worker's.
const keptFile = (request) => {
  const url = new URL(request.url);
  if (request.method !== "GET" || url.origin !== SCOPE.origin || !url.pathname.startsWith(SCOPE.pathname)) return null;
  const name = url.pathname.slice(SCOPE.pathname.length);
  if (request.mode === "navigate") return name === "" || name === "index.html" ? "index.html" : null;
  return KEPT.has(name) ? name : null;
};

self.addEventListener("install", (event) => {
  event.waitUntil(
    (async () => {
      // The two files that keep their names are asked of the server itself; the others cannot have
      // changed, and the browser may well hold them already.
      const responses = await Promise.all(
        FILES.map(async (name) => {
          const fresh = !/\.[0-9a-f]{12}\.\w+$/.test(name);
          const response = await fetch(new URL(name, SCOPE), { cache: fresh ? "no-cache" : "default" });
          if (!response.ok) throw new Error(`${name}: ${response.status} ${response.statusText}`);
          return [name, response];
        }),
      );
      const page = await responses.find(([name]) => name === "index.html")[1].clone().text();
      const strangers = FILES.filter((name) => /\.(js|wasm|data)$/.test(name) && !page.includes(`"${name}"`));
      if (strangers.length) throw new Error(`the page served is not of this build (it names no ${strangers[0]})`);
      const cache = await caches.open(CACHE);
      await Promise.all(responses.map(([name, response]) => cache.put(name, response)));
    })(),
  );
});

self.addEventListener("activate", (event) => {
  event.waitUntil(
    caches
      .keys()
      .then((keys) => Promise.all(keys.filter((key) => key.startsWith("octogrid-") && key !== CACHE).map((key) => caches.delete(key)))),
  );
});

self.addEventListener("fetch", (event) => {
  const name = keptFile(event.request);
  if (!name) return;
  event.respondWith(
    caches
      .open(CACHE)
      .then((cache) => cache.match(name))
      .then((kept) => kept || fetch(event.request)), // (a cache the browser dropped: the network's copy)
  );
});

// The page's word to take over now.
self.addEventListener("message", (event) => {
  if (event.data === "take over") self.skipWaiting();
});
