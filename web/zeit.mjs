// The renderer in the browser against the same program natively, in one run:
//   node web/zeit.mjs SITE NATIVE [ROUNDS]
// prints each size's samples per second in both and the browser's share of the native figure.
import { spawn, execFileSync } from 'node:child_process';
import path from 'node:path';

const [site, nativ, runden = '5'] = process.argv.slice(2);
const { chromium } = await import(process.env.FARNWERK_PLAYWRIGHT || 'playwright-core');
const hier = path.dirname(new URL(import.meta.url).pathname);

function zeilen(text) {
  const m = {};
  for (const z of text.split('\n')) {
    const t = /^render (\d+x\d+): ([\d.]+) M samples/.exec(z);
    if (t) m[t[1]] = Number(t[2]);
  }
  return m;
}

const server = spawn('node', [path.join(hier, 'serve.js'), site, '0'], { stdio: ['ignore', 'pipe', 'inherit'] });
const adresse = await new Promise((ok) => server.stdout.on('data', (d) => {
  const m = /http:\/\/127\.0\.0\.1:\d+\//.exec(String(d));
  if (m) ok(m[0]);
}));
const browser = await chromium.launch({ executablePath: process.env.FARNWERK_CHROMIUM || '/usr/bin/chromium', args: ['--no-sandbox'] });
const page = await browser.newPage();
let text = '';
page.on('console', (m) => { text += m.text() + '\n'; });
// Browser and native in turn, twice, so that a neighbour's load meets both alike.
const web = [], nat = [];
for (let i = 0; i < 2; i++) {
  text = '';
  await page.goto(`${adresse}zeit.html?runden=${runden}`);
  await page.waitForFunction(() => /render 1600x1200/.test(document.getElementById('aus').textContent), null, { timeout: 600000 });
  web.push(zeilen(text));
  nat.push(zeilen(execFileSync(nativ, [runden], { encoding: 'utf8' })));
}
await browser.close();
server.kill();
for (const g of ['800x600', '1600x1200']) {
  const w = Math.max(...web.map((x) => x[g])), n = Math.max(...nat.map((x) => x[g]));
  console.log(`render ${g}: browser ${w.toFixed(1)} M samples/s, native ${n.toFixed(1)}: ${(w / n).toFixed(2)} x native`);
}
