// Serves the built page on 127.0.0.1 with the headers that shared memory (threads) needs.
//   node web/serve.js DIR [PORT]     prints the address; PORT 0 or none: a free one
'use strict';
const http = require('http');
const fs = require('fs');
const path = require('path');

const wurzel = path.resolve(process.argv[2] || 'build-web/site');
const port = Number(process.argv[3] || process.env.FARNWERK_WEB_PORT || 0);
const arten = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm',
                '.data': 'application/octet-stream', '.png': 'image/png' };

const server = http.createServer((anfrage, antwort) => {
  let name = decodeURIComponent(new URL(anfrage.url, 'http://x').pathname);
  if (name.endsWith('/')) name += 'index.html';
  const datei = path.join(wurzel, path.normalize(name));
  // Nothing outside the page's folder.
  if (datei !== wurzel && !datei.startsWith(wurzel + path.sep)) { antwort.writeHead(403); antwort.end(); return; }
  fs.readFile(datei, (fehler, inhalt) => {
    if (fehler) { antwort.writeHead(404); antwort.end('nicht gefunden'); return; }
    antwort.writeHead(200, {
      'Content-Type': arten[path.extname(datei)] || 'application/octet-stream',
      'Cross-Origin-Opener-Policy': 'same-origin',
      'Cross-Origin-Embedder-Policy': 'require-corp',
      'Cache-Control': 'no-cache',
    });
    antwort.end(inhalt);
  });
});
server.listen(port, '127.0.0.1', () => {
  console.log(`Farnwerk: http://127.0.0.1:${server.address().port}/`);
});
