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
const os = require('node:os');
const path = require('node:path');
const { chromium } = require('playwright-core');

const root = path.resolve(__dirname, '..', '..');
const pageDir = process.env.FARNGLOCKE_PAGE || path.join(root, 'build-web', 'page');
const exe = process.env.FARNGLOCKE_EXE || path.join(root, 'build', 'farnglocke');

const { createServer } = require(path.join(root, 'frontends', 'web', 'serve.js'));

let server, base, browser;

// FARNGLOCKE_WEB_MODULE=asyncify: the page as a browser without stack switching sees it,
// which loads the module instrumented with Asyncify.
const asyncify = process.env.FARNGLOCKE_WEB_MODULE === 'asyncify';
const moduleName = asyncify ? 'farnglocke-asyncify' : 'farnglocke';
async function newContext(options) {
  const context = await browser.newContext(options);
  if (asyncify) await context.addInitScript(() => { delete WebAssembly.Suspending; });
  return context;
}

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

// A server of the page on a free port of its own; resolves to its address.
async function listen(srv, port = 0) {
  await new Promise((resolve, reject) => {
    srv.once('error', reject);
    srv.listen(port, '127.0.0.1', resolve);
  });
  return `http://127.0.0.1:${srv.address().port}/`;
}

before(async () => {
  server = createServer(pageDir);
  base = await listen(server);
  const args = ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
                '--disable-component-update', '--disable-sync', '--autoplay-policy=no-user-gesture-required'];
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  browser = await chromium.launch({ executablePath: findChromium(), headless: true, args });
});

after(async () => {
  await browser?.close();
  await new Promise((resolve) => server ? server.close(resolve) : resolve());
});

async function open(query = '', options = {}) {
  const context = await newContext({ viewport: { width: 1024, height: 800 }, locale: 'de-DE',
                                             serviceWorkers: 'block', ...options });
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

// When the menu first stood on the screen, by the page's own clock.
function timeMenu(context) {
  return context.addInitScript(() => {
    let f;
    Object.defineProperty(window, 'farnglocke', {
      configurable: true,
      get: () => f,
      set: (value) => {
        f = value;
        const screenText = value.screenText;
        value.screenText = function (text) {
          if (this.menuAt === undefined && text.includes('Programm-Wahl:')) this.menuAt = performance.now();
          screenText.call(this, text);
        };
      },
    });
  });
}

test('the menu appears and its start-up time is reported', async (t) => {
  // A trivial page on the same server, measured in the same run: a canvas with a line of text.
  const trivialDir = fs.mkdtempSync(path.join(os.tmpdir(), 'farnglocke-trivial-'));
  fs.writeFileSync(path.join(trivialDir, 'index.html'),
                   '<!DOCTYPE html><canvas id="c" width="640" height="400"></canvas><script>' +
                   'document.getElementById("c").getContext("2d").fillText("Programm-Wahl:", 10, 10);' +
                   'window.shownAt = performance.now();</script>');
  const trivialServer = createServer(trivialDir);
  const trivial = await listen(trivialServer);
  const runs = [];
  for (let i = 0; i < 5; i++) {
    const context = await newContext({ viewport: { width: 1024, height: 800 }, serviceWorkers: 'block' });
    await timeMenu(context);
    const page = await context.newPage();
    const problems = [];
    page.on('pageerror', (e) => problems.push(String(e)));
    // The wasm compiles while it downloads (the server names its type).
    page.on('console', (m) => { if (/streaming/i.test(m.text())) problems.push(m.text()); });
    await page.goto(base);
    await until(page, 'Programm-Wahl:');
    const menu = await page.evaluate(() => window.farnglocke.menuAt);
    // What came over the wire (compressed as the server sent it) and unpacked.
    const bytes = await page.evaluate(() => performance.getEntriesByType('resource').concat(performance.getEntriesByType('navigation'))
      .reduce((sum, e) => ({ wire: sum.wire + e.encodedBodySize, files: sum.files + e.decodedBodySize }), { wire: 0, files: 0 }));
    const loaded = await page.evaluate(() => performance.getEntriesByType('resource')
      .map((e) => new URL(e.name).pathname.slice(1)).filter((f) => f.startsWith('farnglocke')).sort());
    assert.deepEqual(loaded, [`${moduleName}.js`, `${moduleName}.wasm`]);
    await page.goto(trivial);
    const plain = await page.evaluate(() => window.shownAt);
    runs.push({ menu, plain, bytes });
    assert.ok(bytes.wire < bytes.files / 2, `not served compressed: ${JSON.stringify(bytes)}`);
    assert.equal(await page.evaluate(() => document.title), '');
    assert.deepEqual(problems, []);
    await context.close();
  }
  trivialServer.close();
  fs.rmSync(trivialDir, { recursive: true });
  const median = (values) => values.sort((a, b) => a - b)[Math.floor(values.length / 2)];
  const gzipped = ['index.html', 'page.js', 'page.css', 'manifest.webmanifest', 'icon.svg', `${moduleName}.js`, `${moduleName}.wasm`]
                      .reduce((n, f) => n + require('node:zlib').gzipSync(fs.readFileSync(path.join(pageDir, f)), { level: 9 }).length, 0);
  t.diagnostic(`menu shown ${Math.round(median(runs.map((r) => r.menu)))} ms after navigation (median of ${runs.length}; ` +
               `a trivial page ${Math.round(median(runs.map((r) => r.plain)))} ms); transferred ${runs[0].bytes.wire} bytes ` +
               `(${runs[0].bytes.files} unpacked); ${gzipped} bytes gzipped (module ${moduleName})`);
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

// Random keys in every program for a few seconds: the page must neither fail nor stop (a
// function left out of Asyncify's list fails as soon as a wait passes through it).
test('random keys in every program keep the page running', async () => {
  const names = fs.readFileSync(path.join(root, 'assets', 'SPIELE.DAT'), 'latin1')
                    .split(/\r?\n/).filter((l) => l.includes(',')).map((l) => l.split(',')[1].trim());
  const keys = ['Enter', 'Enter', 'Space', 'Escape', 'ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight',
                'Backspace', 'F1', 'F2', 'j', 'n', 'y', 'J', 'N', '1', '2', '3', '5', '9', '0', 'a', 'e', 'q',
                's', ',', '.', '-'];
  let seed = 20261220;
  const random = () => {  // mulberry32: the same keys every run
    seed = (seed + 0x6d2b79f5) | 0;
    let t = Math.imul(seed ^ (seed >>> 15), 1 | seed);
    t = (t + Math.imul(t ^ (t >>> 7), 61 | t)) ^ t;
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
  const { context, page, problems } = await open();
  for (const name of names) {
    await page.goto(`${base}?program=${name}`);
    await page.waitForFunction((n) => window.farnglocke.programName === n.toUpperCase() &&
                                      window.farnglocke.frames > 0, name, { timeout: 20000 });
    for (let i = 0; i < 60; i++) {
      await page.keyboard.press(keys[Math.floor(random() * keys.length)]);
      await page.waitForTimeout(Math.floor(random() * 120));
    }
    await page.waitForTimeout(300);
    assert.deepEqual(problems, [], `after random keys in ${name}`);
  }
  await context.close();
});

test('a print job opens in a print view of its own and is offered as text', async () => {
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
  assert.equal(await page.evaluate(() => document.getElementById('toast').textContent.startsWith('Gedruckt: DRUCK-')), true);

  const [view] = await Promise.all([context.waitForEvent('page'), page.locator('#jobs button').first().click()]);
  await view.waitForFunction(() => window.printSheets > 0, null, { timeout: 20000 });
  const sheets = await view.evaluate(() => [...document.querySelectorAll('canvas.sheet')].map((c) => {
    // How much of each sheet is inked, and where the ink begins.
    const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    let dark = 0, top = c.height;
    for (let i = 0; i < d.length; i += 4) {
      if (d[i] < 128) { dark++; top = Math.min(top, Math.floor(i / 4 / c.width)); }
    }
    return { dark, top, ratio: c.width / c.height };
  }));
  const job = await page.evaluate(() => window.farnglocke.printJobs[0].pages);
  assert.equal(sheets.length, job);
  assert.ok(sheets[0].dark > 1000, 'the first sheet has no print on it');
  assert.ok(Math.abs(sheets[0].ratio - 210 / 297) < 0.01, 'the sheet is not A4');
  // The first line stands inside the half-inch margin (36 of 842 points).
  assert.ok(sheets[0].top > (36 / 842) * 2105 - 5 && sheets[0].top < (50 / 842) * 2105, `first ink at ${sheets[0].top}`);
  assert.match(await view.title(), /^DRUCK-\d{8}-\d{6}$/);

  // The job is still there after a reload, until it is removed.
  await view.close();
  await page.reload();
  await page.locator('#jobs li').first().waitFor({ timeout: 20000 });
  const [again] = await Promise.all([context.waitForEvent('page'), page.locator('#jobs button').first().click()]);
  await again.waitForFunction(() => window.printSheets > 0, null, { timeout: 20000 });
  assert.equal(await again.locator('canvas.sheet').count(), job);
  await page.locator('#jobs button.remove').first().click();
  assert.equal(await page.locator('#jobs li').count(), 0);
  await page.reload();
  await until(page, 'GEBEN SIE BITTE EIN');
  await page.waitForTimeout(300);
  assert.equal(await page.locator('#jobs li').count(), 0);
  assert.deepEqual(problems, []);
  await context.close();
});

// The events the PC's side takes from the page, recorded as they are taken.
async function recordKeys(page) {
  await page.evaluate(() => {
    const f = window.farnglocke;
    const take = f.takeKey;
    f.taken = [];
    f.takeKey = function () {
      const e = take.call(this);
      if (e) this.taken.push(e);
      return e;
    };
  });
}

test('text without key codes and from compositions arrives as the PC\'s characters', async () => {
  const { context, page, problems } = await open('?program=autokosten');
  await until(page, 'GEBEN SIE BITTE EIN');
  // Playwright types characters of no US key as text input only, without a key code.
  await page.keyboard.type('p:äöü ß!');
  // An input method composing "Ä": updates while composing are not typed, the result is.
  await page.evaluate(() => {
    const typing = document.getElementById('typing');
    typing.dispatchEvent(new CompositionEvent('compositionstart', { data: '' }));
    typing.dispatchEvent(new InputEvent('input', { data: 'A', inputType: 'insertCompositionText', isComposing: true }));
    typing.dispatchEvent(new CompositionEvent('compositionend', { data: '\u00c4' }));
    // A dead key followed by its letter: the dead key itself types nothing.
    for (const type of ['keydown', 'keyup'])
      document.dispatchEvent(new KeyboardEvent(type, { code: 'Equal', key: 'Dead', bubbles: true }));
  });
  await page.keyboard.insertText('\u00e9');
  await until(page, 'p:\u00e4\u00f6\u00fc \u00df!\u00c4\u00e9');
  // The screen's codes: ä ö ü ß as code page 437 132 148 129 225 (the screen reading turns
  // them back into Unicode; a wrong code would read as another character).
  const line = (await page.evaluate(() => window.farnglocke.screen)).split('\n').find((l) => l.includes('p:'));
  assert.match(line, /p:äöü ß!Äé/);
  assert.deepEqual(problems, []);
  await context.close();
});

test('touch controls on a phone: beside the picture in landscape, below it in portrait', async () => {
  const { devices } = require('playwright-core');
  for (const [device, side] of [['Pixel 5 landscape', true], ['Pixel 5', false]]) {
    const { context, page, problems } = await open('', { ...devices[device], locale: 'de-DE' });
    await until(page, 'Programm-Wahl:');
    const box = await page.evaluate(() => {
      const rect = (e) => { const r = e.getBoundingClientRect(); return { x: r.x, y: r.y, w: r.width, h: r.height }; };
      return { screen: rect(document.getElementById('screen')),
               buttons: [...document.querySelectorAll('#touch button')].map(rect),
               view: { w: innerWidth, h: innerHeight } };
    });
    assert.equal(box.buttons.length, 4 + 4 + 10);
    assert.ok(Math.abs(box.screen.w / box.screen.h - 4 / 3) < 0.01, `picture not 4:3: ${JSON.stringify(box.screen)}`);
    if (side) assert.ok(box.screen.h >= box.view.h - 1, `picture does not fill the height: ${JSON.stringify(box)}`);
    else assert.ok(box.screen.w >= box.view.w - 1, `picture does not fill the width: ${JSON.stringify(box)}`);
    for (const b of box.buttons) {
      assert.ok(b.w >= 34 && b.h >= 36, `button too small for a thumb: ${JSON.stringify(b)}`);
      const overlaps = b.x < box.screen.x + box.screen.w && b.x + b.w > box.screen.x &&
                       b.y < box.screen.y + box.screen.h && b.y + b.h > box.screen.y;
      assert.ok(!overlaps, `${device}: a control covers the picture: ${JSON.stringify(b)}`);
      assert.ok(b.x >= 0 && b.y >= 0 && b.x + b.w <= box.view.w, `${device}: a control is off the screen`);
    }
    if (side) {
      // Tapping 1 and Enter starts the first program of the menu.
      const tap = async (selector) => {
        const r = await page.locator(selector).boundingBox();
        await page.touchscreen.tap(r.x + r.width / 2, r.y + r.height / 2);
      };
      await tap('#digits [data-code="Digit1"]');
      await tap('#actions [data-code="Enter"]');
      await page.waitForFunction(() => window.farnglocke.programName === 'KNUSP', null, { timeout: 20000 });
      await tap('#actions [data-code="Space"]');
      await until(page, 'Wieviel');
      // The keyboard button asks for the device's keyboard on the typing field.
      await tap('#keyboard');
      assert.deepEqual(await page.evaluate(() => [document.activeElement.id, document.activeElement.inputMode]),
                       ['typing', 'text']);
    }
    assert.deepEqual(problems, []);
    await context.close();
  }
});

test('a gamepad drives the cursor keys and Space, Enter, Esc', async () => {
  const { context, page, problems } = await open('?program=knusp');
  await page.evaluate(() => {
    const pad = { connected: true, index: 0, id: 'test pad', mapping: 'standard', axes: [0, 0, 0, 0],
                  buttons: Array.from({ length: 17 }, () => ({ pressed: false, value: 0 })) };
    window.testPad = pad;
    navigator.getGamepads = () => [pad];
    window.dispatchEvent(new Event('gamepadconnected'));
  });
  await until(page, 'Taste druecken');
  await recordKeys(page);
  const set = (change) => page.evaluate(change);
  await set(() => { window.testPad.buttons[2].pressed = true; });
  await until(page, 'Wieviel');
  await set(() => { window.testPad.buttons[2].pressed = false; window.testPad.axes[0] = -0.9; });
  await page.waitForTimeout(200);
  await set(() => { window.testPad.axes[0] = 0; window.testPad.buttons[12].pressed = true; });
  await page.waitForTimeout(200);
  await set(() => { window.testPad.buttons[12].pressed = false; window.testPad.buttons[1].pressed = true; });
  await page.waitForTimeout(200);
  await set(() => { window.testPad.buttons[1].pressed = false; window.testPad.buttons[0].pressed = true; });
  await page.waitForTimeout(200);
  await set(() => { window.testPad.buttons[0].pressed = false; });
  await page.waitForTimeout(200);
  const taken = await page.evaluate(() => window.farnglocke.taken);
  for (const want of ['d Space', 'u Space', 'd ArrowLeft', 'u ArrowLeft', 'd ArrowUp', 'u ArrowUp', 'd Escape', 'u Escape', 'd Enter', 'u Enter'])
    assert.ok(taken.some((e) => e.startsWith(want + ' ')), `${want} missing from ${JSON.stringify(taken)}`);
  assert.deepEqual(problems, []);
  await context.close();
});

test('notices over the picture, a lasting PAUSE that stops the clock, and the help', async () => {
  const { context, page, problems } = await open('?program=uhr');
  await page.waitForFunction(() => window.farnglocke.programName === 'UHR' && window.farnglocke.frames > 0);
  const toast = () => page.evaluate(() => {
    const t = document.getElementById('toast');
    return t.hidden ? '' : t.textContent;
  });
  await page.keyboard.press('Control+F8');
  assert.equal(await toast(), 'Ton aus');
  await page.keyboard.press('Control+F8');
  assert.equal(await toast(), 'Ton an');
  await page.keyboard.press('Control+F7');
  assert.equal(await toast(), 'Lautstärke 90 %');

  await page.keyboard.press('Alt+Pause');
  assert.equal(await toast(), 'PAUSE');
  await page.waitForTimeout(300);
  const frozen = await page.evaluate(() => window.farnglocke.screen);
  await page.waitForTimeout(4500);
  assert.equal(await toast(), 'PAUSE', 'the pause notice went away');
  assert.equal(await page.evaluate(() => window.farnglocke.screen), frozen, 'the clock went on while paused');
  await page.keyboard.press('Alt+Pause');
  assert.equal(await toast(), '');
  await page.waitForFunction((f) => window.farnglocke.screen !== f, frozen, { timeout: 3000 });

  // Ctrl+F1 opens the help (and does not reach the program: any key would end the clock).
  await page.keyboard.press('Control+F1');
  const help = await page.locator('#help').innerText();
  for (const text of ['Alt+Pause', 'Ctrl+F8', '?program=NAME', '?mono', 'Gamepad', 'Touch'])
    assert.ok(help.includes(text), `${text} missing from the help`);
  await page.screenshot({ path: path.join(os.tmpdir(), `farnglocke-web-help-${process.pid}.png`) });
  await page.keyboard.press('Control+F1');
  assert.ok(await page.locator('#help').isHidden());
  await page.click('#help-button');
  assert.ok(await page.locator('#help').isVisible());
  await page.keyboard.press('Escape');
  assert.ok(await page.locator('#help').isHidden());
  assert.equal(await page.evaluate(() => window.farnglocke.programName), 'UHR');
  // The program's own keys, as the running program tells them with its name.
  await page.keyboard.press('Control+F1');
  const withProgram = await page.locator('#help').innerText();
  assert.match(withProgram, /Tasten des Programms/);
  assert.match(withProgram, /eine Taste +zurück zum Menü/);
  await page.keyboard.press('Control+F1');
  assert.deepEqual(problems, []);
  await context.close();
});

test('labels follow the browser\'s language: German, or English when asked for', async () => {
  const cases = [['de-DE', 'Vollbild', 'Ton aus', 'Lizenz: MIT'], ['en-GB', 'Full screen', 'Mute', 'Licence: MIT'],
                 ['fr-FR', 'Vollbild', 'Ton aus', 'Lizenz: MIT']];
  for (const [locale, fullscreen, mute, footer] of cases) {
    const { context, page } = await open('', { locale });
    assert.equal(await page.locator('#fullscreen').innerText(), fullscreen, locale);
    assert.equal(await page.locator('#mute').innerText(), mute, locale);
    assert.match(await page.locator('footer').innerText(), new RegExp(footer), locale);
    await context.close();
  }
});

// The service worker picks the module by the same test as the page, which the forced
// fallback changes for the page only.
test('the page is installable, starts without a network after the first visit, and a new build replaces the cache',
     { skip: asyncify && 'the service worker would keep the other module' }, async () => {
  // Build 1 differs from build 0 in its service worker's version, as a new build does.
  let build = 0;
  const rewrite = (name, data) => (name === 'sw.js' && build > 0
    ? Buffer.from(String(data).replace(/const version = '([^']*)'/, "const version = '$1-new'")) : data);
  const own = createServer(pageDir, { rewrite });
  const address = await listen(own);
  const port = own.address().port;
  const context = await newContext({ viewport: { width: 1024, height: 800 }, serviceWorkers: 'allow' });
  const page = await context.newPage();
  await page.goto(address);
  await until(page, 'Programm-Wahl:');
  await page.evaluate(() => navigator.serviceWorker.ready);
  const first = await page.evaluate(() => caches.keys());
  assert.equal(first.length, 1);
  // Installable as an app (the test's browser profile, being private, is the only hindrance).
  const cdp = await context.newCDPSession(page);
  const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
  assert.deepEqual(installabilityErrors.map((e) => e.errorId).filter((id) => id !== 'in-incognito'), []);

  // The network gone: the server stopped.
  own.closeAllConnections();
  await new Promise((resolve) => own.close(resolve));
  await page.goto(`${address}?program=uhr`);
  await page.waitForFunction(() => window.farnglocke.programName === 'UHR' && window.farnglocke.frames > 0, null,
                             { timeout: 20000 });

  // Back online with a new build on the same address.
  build = 1;
  const again = createServer(pageDir, { rewrite });
  await listen(again, port);
  await page.goto(address);
  await page.waitForFunction(async (old) => {
    const names = await caches.keys();
    return names.length === 1 && names[0] !== old;
  }, first[0], { timeout: 20000, polling: 200 });
  await until(page, 'Programm-Wahl:');
  await context.close();
  again.closeAllConnections();
  await new Promise((resolve) => again.close(resolve));
});

// Every kind of wait yields to the browser: a chess search, a tune, a game loop through
// virtual screen access, a key trap, all in one page.
test('programs that wait deep down keep running: chess searches, a tune, a game', async () => {
  const { context, page, problems } = await open('?program=zugwelt');
  await page.waitForFunction(() => window.farnglocke.programName === 'ZUGWELT' && window.farnglocke.frames > 0);
  await page.waitForTimeout(1200);
  await page.keyboard.type('B');
  await page.keyboard.type('2');
  await until(page, 'COMPUTER(W):', 20000);
  await until(page, '00:00:', 30000);

  await page.goto(`${base}?program=schach`);
  await until(page, 'Instruktionen');
  for (const answer of ['n', 'Eva', '1', 'N']) {
    await page.keyboard.type(answer);
    await page.keyboard.press('Enter');
  }
  await until(page, 'Mein Zug', 30000);

  await page.goto(`${base}?program=musikbox`);
  await until(page, 'IHRE WAHL BITTE');
  await page.keyboard.type('j');
  await until(page, 'Walzer');
  await page.waitForFunction(() => window.farnglocke.soundChunks > 5, null, { timeout: 10000 });
  await page.keyboard.press('Escape');
  await until(page, 'IHRE WAHL BITTE');

  await page.goto(`${base}?program=krixi`);
  await until(page, 'Leicht(1)');
  await page.keyboard.type('1');
  await page.keyboard.type('6');
  await page.keyboard.type('0');
  await until(page, 'PUNKTE');
  await until(page, 'RANG', 60000);
  assert.deepEqual(problems, []);
  await context.close();
});

test('the print view draws a double-width character twice as wide, on the printer\'s lines', async () => {
  const { context, page, problems } = await open('?program=uhr');
  await page.waitForFunction(() => window.farnglocke.font !== null && window.farnglocke.frames > 0);
  // One "H" at the start of line 0 in single width, one at the start of line 1 in double width.
  const id = await page.evaluate(() => window.farnglocke.printJobs.push(
    { name: 'DRUCK-TEST', text: 'H\nH H\n', pages: 1, strikes: new Int32Array([0, 0, 0, 72, 1, 0, 1, 0, 72, 2]) }) - 1);
  const [view] = await Promise.all([context.waitForEvent('page'), page.evaluate((n) => window.open(`print.html#${n}`), id)]);
  await view.waitForFunction(() => window.printSheets === 1, null, { timeout: 20000 });
  const ink = await view.evaluate(() => {
    const c = document.querySelector('canvas.sheet');
    const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    const perLine = 12 * (c.height / 841.89); // six lines an inch, in pixels
    const top = 36 * (c.height / 841.89);
    const boxes = [0, 1].map((line) => {
      let x0 = c.width, x1 = -1;
      for (let y = Math.floor(top + line * perLine); y < top + (line + 1) * perLine; y++)
        for (let x = 0; x < c.width / 4; x++)
          if (d[(y * c.width + x) * 4] < 128) { x0 = Math.min(x0, x); x1 = Math.max(x1, x); }
      return { x0, width: x1 - x0 + 1 };
    });
    return boxes;
  });
  assert.ok(ink[0].width > 5, `no ink on the first line: ${JSON.stringify(ink)}`);
  assert.ok(Math.abs(ink[1].width / ink[0].width - 2) < 0.35, `double width is not twice as wide: ${JSON.stringify(ink)}`);
  assert.ok(Math.abs(ink[1].x0 - ink[0].x0) <= 1, 'both lines begin at the margin');
  assert.deepEqual(problems, []);
  await context.close();
});
