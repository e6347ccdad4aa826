// For static hosts that cannot send the headers shared memory needs: this service worker adds
// them to every answer from the page's own origin, so the page is cross-origin isolated.
self.addEventListener('install', function () { self.skipWaiting(); });
self.addEventListener('activate', function (e) { e.waitUntil(self.clients.claim()); });
self.addEventListener('fetch', function (e) {
  var r = e.request;
  if (r.cache === 'only-if-cached' && r.mode !== 'same-origin') return;
  if (new URL(r.url).origin !== self.location.origin) return;
  e.respondWith(fetch(r).then(function (antwort) {
    if (antwort.status === 0) return antwort;
    var h = new Headers(antwort.headers);
    h.set('Cross-Origin-Embedder-Policy', 'require-corp');
    h.set('Cross-Origin-Opener-Policy', 'same-origin');
    return new Response(antwort.body, { status: antwort.status, statusText: antwort.statusText, headers: h });
  }));
});
