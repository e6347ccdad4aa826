// The browser test: the editor in headless Chromium against the native headless editor.
//   node web/test.mjs SITE KOPFLOS RUNDIR
// SITE is the built page (build-web/site), KOPFLOS the native headless editor
// (build/tests/farnwerk_kopflos) and RUNDIR the native run directory (build/run, with
// farnwerk-render).
//
// Fails on any page error, on any request that leaves 127.0.0.1, and when the page is not cross-origin
// isolated. It waits for the editor's ready line, drives the canvas in the editor's own (logical)
// coordinates and compares the canvas pixel for pixel with the native editor's screen after the same
// steps: the main screen, the fern with its attractor, and a design saved, the page reloaded and
// the design loaded again; a picture the page exports equals native farnwerk-render's of the
// same design byte for byte; files go to and come from the user's disk.
import { spawn, execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

const [site, kopflos, rundir] = process.argv.slice(2);
if (!site || !kopflos || !rundir) {
  console.error('usage: node web/test.mjs SITE KOPFLOS RUNDIR');
  process.exit(2);
}
const hier = path.dirname(new URL(import.meta.url).pathname);
// playwright-core as tools/web.sh installed it (outside the source tree).
const { chromium } = await import(process.env.FARNWERK_PLAYWRIGHT || 'playwright-core');
const fehler = [];
let bestanden = 0;

function pruefe(name, gut, wie = '') {
  if (gut) {
    bestanden++;
    console.log(`ok   ${name}`);
  } else {
    fehler.push(name);
    console.log(`FAIL ${name}${wie ? ': ' + wie : ''}`);
  }
}

// The steps, as the editor's logical pixels and keys.
const Datei = [100, 10], Laden = [40, 65], SpeichernUnter = [40, 105], Bild = [300, 10], AttraktorZeigen = [260, 45];
const BildSpeichern = [260, 65], Groesse800 = [373, 325], Normal = [473, 325], AchtBit = [423, 325];
const ErsteDatei = [420, 96], ZweiteDatei = [420, 116], Farn = [400, 116];
const schritte = {
  start: [],
  farn: [Datei, Laden, ErsteDatei, Farn, Bild, AttraktorZeigen],
  sichern: [Datei, Laden, ErsteDatei, Farn, Datei, SpeichernUnter, 'webtest', '\r'],
  wieder: [Datei, Laden, ZweiteDatei],
};

// The native editor after the same steps: its screen as shown, once the picture rests.
async function nativ(name, folge) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'farnwerk-web-'));
  fs.cpSync(rundir, dir, { recursive: true });
  // The test's folder holds one example, so that the file lists have one known layout.
  for (const n of fs.readdirSync(path.join(dir, 'ifs'))) if (n !== 'beispiele.ifs') fs.rmSync(path.join(dir, 'ifs', n));
  let zeilen = ['M -4000 -4000'];
  let x = 0, y = 0;
  for (const s of folge) {
    if (typeof s === 'string') {
      for (const c of s) zeilen.push(`K ${c.charCodeAt(0)}`);
    } else {
      zeilen.push(`M ${s[0] - x} ${s[1] - y}`, 'D 1', 'U 1');
      [x, y] = s;
    }
  }
  fs.writeFileSync(path.join(dir, 'skript'), zeilen.join('\n') + '\n');
  const p = spawn(path.resolve(kopflos), ['skript'], {
    cwd: dir, stdio: 'ignore', env: { ...process.env, FARNWERK_KOPFLOS_SCHIRM: 'schirm.png' },
  });
  const marke = path.join(dir, 'bereit');
  for (let i = 0; i < 1200 && !fs.existsSync(marke); i++) await new Promise((r) => setTimeout(r, 100));
  p.kill('SIGKILL');
  const png = path.join(dir, 'schirm.png');
  if (!fs.existsSync(png)) throw new Error(`the native editor gave no screen for ${name}`);
  const daten = fs.readFileSync(png).toString('base64');
  fs.copyFileSync(png, path.join(site, '..', `nativ-${name}.png`));
  fs.rmSync(dir, { recursive: true, force: true });
  return daten;
}

// The page's canvas against a PNG: the number of differing pixels and the first of them.
async function vergleiche(page, pngBase64) {
  return page.evaluate(async (b64) => {
    const bytes = Uint8Array.from(atob(b64), (c) => c.charCodeAt(0));
    const bild = await createImageBitmap(new Blob([bytes], { type: 'image/png' }));
    const oc = new OffscreenCanvas(800, 600);
    const octx = oc.getContext('2d');
    octx.drawImage(bild, 0, 0);
    const soll = octx.getImageData(0, 0, 800, 600).data;
    const ist = document.getElementById('canvas').getContext('2d').getImageData(0, 0, 800, 600).data;
    let n = 0, erst = null;
    for (let i = 0; i < soll.length; i += 4) {
      if (soll[i] !== ist[i] || soll[i + 1] !== ist[i + 1] || soll[i + 2] !== ist[i + 2]) {
        if (erst === null) erst = { x: (i / 4) % 800, y: Math.floor(i / 4 / 800), soll: [soll[i], soll[i + 1], soll[i + 2]], ist: [ist[i], ist[i + 1], ist[i + 2]] };
        n++;
      }
    }
    return { n, erst };
  }, pngBase64);
}

// Waits until the canvas stands still (the live picture at rest).
async function ruhig(page) {
  let vorher = null, gleich = 0;
  for (let i = 0; i < 240 && gleich < 3; i++) {
    await page.waitForTimeout(250);
    const h = await page.evaluate(() => {
      const d = document.getElementById('canvas').getContext('2d').getImageData(0, 0, 800, 600).data;
      let s = 0;
      for (let j = 0; j < d.length; j += 3) s = (s * 31 + d[j]) >>> 0;
      return s;
    });
    gleich = h === vorher ? gleich + 1 : 0;
    vorher = h;
  }
}

const server = spawn('node', [path.join(hier, 'serve.js'), site, '0'], { stdio: ['ignore', 'pipe', 'inherit'] });
const adresse = await new Promise((ok, nein) => {
  server.stdout.on('data', (d) => {
    const m = /http:\/\/127\.0\.0\.1:\d+\//.exec(String(d));
    if (m) ok(m[0]);
  });
  server.on('exit', () => nein(new Error('the server did not start')));
});

const browser = await chromium.launch({
  executablePath: process.env.FARNWERK_CHROMIUM || '/usr/bin/chromium',
  args: ['--no-sandbox', '--disable-gpu'],
});
const context = await browser.newContext({ viewport: { width: 1000, height: 720 }, acceptDownloads: true });
const draussen = [];
await context.route('**/*', (route) => {
  const url = route.request().url();
  if (url.startsWith('http://127.0.0.1:')) return route.continue();
  draussen.push(url);
  return route.abort();
});
const page = await context.newPage();
const seitenfehler = [];
page.on('pageerror', (e) => seitenfehler.push(e.message));
let bereit = 0;
page.on('console', (m) => { if (m.text() === 'farnwerk: bereit') bereit++; });

async function laden() {
  const vorher = bereit;
  await page.goto(adresse);
  for (let i = 0; i < 600 && bereit === vorher; i++) await page.waitForTimeout(100);
  if (bereit === vorher) throw new Error('the editor never said it was ready');
  // As in the native run: of the examples only beispiele.ifs (the page copies the others in
  // at every start); what the test itself saved stays.
  await page.evaluate(() => {
    for (const n of FS.readdir('/beispiele'))
      if (n !== '.' && n !== '..' && n !== 'beispiele.ifs' && FS.analyzePath('/run/ifs/' + n).exists) FS.unlink('/run/ifs/' + n);
  });
}

async function spielen(folge) {
  const box = await page.locator('#canvas').boundingBox();
  const s = box.width / 800;
  const punkt = (x, y) => [box.x + (x + 0.5) * s, box.y + (y + 0.5) * s];
  // The pointer enters at the top left corner: the editor's cursor comes to it.
  await page.mouse.move(...punkt(0, 0));
  await page.waitForTimeout(200);
  for (const sch of folge) {
    if (typeof sch === 'string') {
      for (const c of sch) await page.keyboard.press(c === '\r' ? 'Enter' : c);
    } else {
      await page.mouse.move(...punkt(...sch), { steps: 4 });
      await page.waitForTimeout(80);
      await page.mouse.down();
      await page.waitForTimeout(60);
      await page.mouse.up();
    }
    await page.waitForTimeout(400);
  }
  await ruhig(page);
}

try {
  await laden();
  pruefe('the page is cross-origin isolated', await page.evaluate(() => self.crossOriginIsolated));
  for (const [name, folge] of [['start', schritte.start], ['farn', schritte.farn]]) {
    if (name !== 'start') await laden();
    await spielen(folge);
    const v = await vergleiche(page, await nativ(name, folge));
    pruefe(`the screen "${name}" equals the native editor's`, v.n === 0, `${v.n} pixels differ, first ${JSON.stringify(v.erst)}`);
    await page.screenshot({ path: path.join(site, '..', `test-${name}.png`) });
  }
  // Saved, reloaded, loaded again.
  await laden();
  await spielen(schritte.sichern);
  const liste = await page.evaluate(() => FS.readdir('/run/ifs'));
  pruefe('a design saved as webtest.mfs is in the browser\'s ifs/', liste.includes('webtest.mfs'), JSON.stringify(liste));
  // The picture exported in the page (800 x 600, Normal, 8 bits) is native farnwerk-render's of
  // the same design, byte for byte.
  await spielen(['\r', Bild, BildSpeichern, '\r', Groesse800, Normal, AchtBit]);
  await page.waitForFunction(() => FS.analyzePath('/run/rgb/webtest.png').exists, null, { timeout: 120000 });
  await page.waitForTimeout(500);
  const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'farnwerk-web-'));
  fs.writeFileSync(path.join(tmp, 'webtest.mfs'), Buffer.from(await page.evaluate(() => Array.from(FS.readFile('/run/ifs/webtest.mfs')))));
  const webPng = Buffer.from(await page.evaluate(() => Array.from(FS.readFile('/run/rgb/webtest.png'))));
  execFileSync(path.resolve(rundir, 'farnwerk-render'), ['webtest.mfs', '-o', 'nativ.png', '--size', '800x600', '--quality', '50'],
               { cwd: tmp, stdio: 'ignore' });
  const natPng = fs.readFileSync(path.join(tmp, 'nativ.png'));
  pruefe('the exported PNG equals native farnwerk-render\'s byte for byte', Buffer.compare(webPng, natPng) === 0,
         `${webPng.length} against ${natPng.length} bytes`);
  fs.rmSync(tmp, { recursive: true, force: true });
  await page.waitForTimeout(2500);  // the storage is written on a timer
  await laden();
  await spielen(schritte.wieder);
  // The native editor goes on in one run: it first confirms the message that the design was saved.
  const v = await vergleiche(page, await nativ('wieder', [...schritte.sichern, '\r', ...schritte.wieder]));
  pruefe('after a reload the saved design loads as the native editor shows it', v.n === 0, `${v.n} pixels differ, first ${JSON.stringify(v.erst)}`);
  await page.screenshot({ path: path.join(site, '..', 'test-wieder.png') });
  // Files from the user's disk and back: Datei, Hochladen... takes a file into ifs/; Datei,
  // Herunterladen... gives a file of ifs/ back as it is stored.
  await laden();
  const klein = 'Klein {\n 0.5 0 0 0.5 0 0 0.5\n 0.5 0 0 0.5 0.5 0 0.5\n}\n';
  await spielen([Datei, [40, 165]]);
  await page.locator('#farnwerk-hochladen').setInputFiles({ name: 'klein.ifs', mimeType: 'text/plain', buffer: Buffer.from(klein) });
  await page.waitForFunction(() => FS.analyzePath('/run/ifs/klein.ifs').exists, null, { timeout: 10000 });
  const oben = await page.evaluate(() => new TextDecoder().decode(FS.readFile('/run/ifs/klein.ifs')));
  pruefe('a file chosen in Hochladen... lies in ifs/ as it was', oben === klein);
  await page.click('#farnwerk-schliessen');
  await spielen([Datei, [40, 185]]);
  const [runter] = await Promise.all([page.waitForEvent('download'), page.click('text=ifs/beispiele.ifs')]);
  const geholt = fs.readFileSync(await runter.path());
  const original = fs.readFileSync(path.join(rundir, 'ifs', 'beispiele.ifs'));
  pruefe('Herunterladen... gives beispiele.ifs byte for byte', Buffer.compare(geholt, original) === 0);
  await page.click('#farnwerk-schliessen');

} catch (e) {
  pruefe('the browser test ran to its end', false, e.message);
}
pruefe('no page error', seitenfehler.length === 0, seitenfehler.join(' | '));
pruefe('no request left 127.0.0.1', draussen.length === 0, draussen.join(' '));
await browser.close();
server.kill();
console.log(`${bestanden} passed, ${fehler.length} failed`);
process.exit(fehler.length === 0 ? 0 : 1);
