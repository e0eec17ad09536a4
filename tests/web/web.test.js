'use strict';
// The page in headless Chromium: the menu appears, typed keys start a program, the canvas
// shows what the headless runner's `png` shows, and a high score survives a reload.
//
// Run through tools/web.sh test, which sets:
//   FARNGLOCKE_PAGE   the built page (build-web/page)
//   FARNGLOCKE_EXE    the native executable, for the headless reference picture
//   CHROMIUM          the browser (default: chromium on PATH)
//   NODE_PATH         where playwright-core is installed
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const http = require('node:http');
const os = require('node:os');
const path = require('node:path');
const { chromium } = require('playwright-core');

const root = path.resolve(__dirname, '..', '..');
const pageDir = process.env.FARNGLOCKE_PAGE || path.join(root, 'build-web', 'page');
const exe = process.env.FARNGLOCKE_EXE || path.join(root, 'build', 'farnglocke');

const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.css': 'text/css',
  '.wasm': 'application/wasm',
};

let server, base, browser;

function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const dir of (process.env.PATH || '').split(path.delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      const file = path.join(dir, name);
      if (fs.existsSync(file)) return file;
    }
  }
  throw new Error('no chromium on PATH (set CHROMIUM)');
}

before(async () => {
  server = http.createServer((req, res) => {
    const name = decodeURIComponent(new URL(req.url, 'http://x').pathname).replace(/^\/+/, '') || 'index.html';
    const file = path.join(pageDir, path.normalize(name));
    if (!file.startsWith(pageDir) || !fs.existsSync(file) || fs.statSync(file).isDirectory()) {
      res.writeHead(404).end();
      return;
    }
    res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
    fs.createReadStream(file).pipe(res);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  base = `http://127.0.0.1:${server.address().port}/`;
  const args = ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
                '--disable-component-update', '--disable-sync', '--autoplay-policy=no-user-gesture-required'];
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  browser = await chromium.launch({ executablePath: findChromium(), headless: true, args });
});

after(async () => {
  await browser?.close();
  await new Promise((resolve) => server ? server.close(resolve) : resolve());
});

async function open(query = '') {
  const context = await browser.newContext({ viewport: { width: 1024, height: 800 } });
  const page = await context.newPage();
  const problems = [];
  page.on('pageerror', (e) => problems.push(String(e)));
  await page.goto(base + query);
  return { context, page, problems };
}

function until(page, text, timeout = 20000) {
  return page.waitForFunction((t) => window.farnglocke && window.farnglocke.screen.includes(t), text,
                              { timeout, polling: 50 });
}

test('the menu appears and its start-up time is reported', async (t) => {
  const { context, page, problems } = await open();
  await until(page, 'Programm-Wahl:');
  const ms = await page.evaluate(() => performance.now());
  const bytes = ['index.html', 'page.js', 'page.css', 'farnglocke.js', 'farnglocke.wasm']
                    .reduce((n, f) => n + require('node:zlib').gzipSync(fs.readFileSync(path.join(pageDir, f)), { level: 9 }).length, 0);
  t.diagnostic(`menu shown ${Math.round(ms)} ms after the page began to load; download ${bytes} bytes gzipped`);
  assert.equal(await page.evaluate(() => window.farnglocke.programName), 'SPIELE');
  assert.deepEqual(problems, []);
  await context.close();
});

test('typed keys start a program from the menu', async () => {
  const { context, page, problems } = await open();
  await until(page, 'Programm-Wahl:');
  await page.keyboard.type('1');
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => window.farnglocke.programName === 'KNUSP', null, { timeout: 20000 });
  await until(page, 'Taste druecken');
  assert.match(await page.title(), /KNUSP/);
  assert.deepEqual(problems, []);
  await context.close();
});

test('the canvas shows the headless picture of the same screen', async (t) => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'farnglocke-web-'));
  fs.copyFileSync(path.join(root, 'assets', 'SPIELE.DAT'), path.join(dir, 'SPIELE.DAT'));
  const script = path.join(dir, 'menu.script');
  const png = path.join(dir, 'menu.png');
  fs.writeFileSync(script, `until Karte.\nwait 100ms\npng ${png}\n`);
  execFileSync(exe, ['--frontend', 'headless', '--dir', dir, '--script', script, 'spiele']);
  const expected = fs.readFileSync(png).toString('base64');
  fs.rmSync(dir, { recursive: true });

  const { context, page } = await open();
  await until(page, 'Karte.');
  await page.waitForTimeout(300);
  // Pixels that differ, and the box around them: only the blinking cursor may.
  const diff = await page.evaluate(async (b64) => {
    const image = new Image();
    image.src = `data:image/png;base64,${b64}`;
    await image.decode();
    const ref = new OffscreenCanvas(640, 400).getContext('2d');
    ref.drawImage(image, 0, 0);
    const want = ref.getImageData(0, 0, 640, 400).data;
    const got = document.getElementById('screen').getContext('2d').getImageData(0, 0, 640, 400).data;
    let count = 0, x0 = 640, y0 = 400, x1 = -1, y1 = -1;
    for (let i = 0; i < want.length; i += 4) {
      if (want[i] === got[i] && want[i + 1] === got[i + 1] && want[i + 2] === got[i + 2]) continue;
      const x = (i / 4) % 640, y = Math.floor(i / 4 / 640);
      count++;
      x0 = Math.min(x0, x); y0 = Math.min(y0, y); x1 = Math.max(x1, x); y1 = Math.max(y1, y);
    }
    return { count, width: x1 - x0 + 1, height: y1 - y0 + 1 };
  }, expected);
  t.diagnostic(`${diff.count} pixels differ`);
  if (diff.count > 0) {
    assert.ok(diff.width <= 8 && diff.height <= 16, `pictures differ beyond the cursor: ${JSON.stringify(diff)}`);
  }
  await context.close();
});

test('a high score survives a reload', async () => {
  const { context, page, problems } = await open('?program=knusp');
  await until(page, 'Taste druecken');
  await page.keyboard.press('Space');
  await until(page, 'Wieviel');
  await page.keyboard.type('1');
  await page.keyboard.type('s');
  await page.keyboard.press('ArrowLeft');
  // Mumpel runs into the ghosts: three lives take some seconds of play.
  await until(page, 'Ihr Name', 120000);
  await page.keyboard.type('Web-Test');
  // A German keyboard's ä: the key right of Ö (code Quote) typing "ä".
  await page.evaluate(() => {
    for (const type of ['keydown', 'keyup'])
      document.dispatchEvent(new KeyboardEvent(type, { code: 'Quote', key: '\u00e4', bubbles: true }));
  });
  await page.keyboard.type('r');
  await page.keyboard.press('Enter');
  await until(page, 'weiteres');
  assert.ok(await page.evaluate(() => window.farnglocke.soundChunks) > 0, 'the game made no sound');
  assert.ok(await page.evaluate(() => window.farnglocke.sync()), 'the files were not stored');

  await page.reload();
  await until(page, 'Taste druecken');
  await page.keyboard.press('Space');
  await until(page, 'Wieviel');
  const screen = await page.evaluate(() => window.farnglocke.screen);
  assert.match(screen, /Web-Testär/);
  assert.deepEqual(problems, []);
  await context.close();
});

test('every program of the menu starts in the page', async () => {
  const names = fs.readFileSync(path.join(root, 'assets', 'SPIELE.DAT'), 'latin1')
                    .split(/\r?\n/).filter((l) => l.includes(',')).map((l) => l.split(',')[1].trim());
  assert.ok(names.length >= 17);
  const { context, page, problems } = await open();
  for (const name of names) {
    await page.goto(`${base}?program=${name}`);
    await page.waitForFunction((n) => window.farnglocke.programName === n.toUpperCase() &&
                                      window.farnglocke.frames > 0, name, { timeout: 20000 });
    // Let it run a moment: a program that fails shows it on the screen or in the page.
    await page.keyboard.press('Space');
    await page.waitForTimeout(700);
    assert.equal(await page.evaluate(() => window.farnglocke.programName), name.toUpperCase());
  }
  assert.deepEqual(problems, []);
  await context.close();
});

test('a print job is offered as a download', async () => {
  const { context, page, problems } = await open('?program=autokosten');
  await until(page, 'GEBEN SIE BITTE EIN');
  const answers = ['VW', 'Golf GL', '20000', '600', '6000', '10', '45', '130', '5', '10000', '7', '300', '900',
                   '600', '480', '15', '1200'];
  for (const answer of answers) {
    await page.keyboard.type(answer);
    await page.keyboard.press('Enter');
  }
  await until(page, 'EINGABEN RICHTIG');
  await page.keyboard.type('j');
  await page.keyboard.press('Enter');
  await until(page, 'DRUCKER BEREIT');
  await page.keyboard.press('Enter');
  const link = page.locator('#jobs a').first();
  await link.waitFor({ timeout: 20000 });
  const [download] = await Promise.all([page.waitForEvent('download'), link.click()]);
  assert.match(download.suggestedFilename(), /^DRUCK-\d{8}-\d{6}\.txt$/);
  const text = fs.readFileSync(await download.path(), 'utf8');
  assert.match(text, /^WAS MICH MEIN AUTO KOSTET:\n/);
  assert.match(text, /TYP +Golf GL\n/);
  assert.deepEqual(problems, []);
  await context.close();
});
