// The planner's page in a real browser: Debian's chromium, driven by puppeteer-core (which never
// downloads a browser). Answers a whole dialogue through the page and compares every frame with
// the transcript front end's frame for the same answers, and every drawing-surface frame's
// canvas with the PNG front end's picture; checks the answer field, the refusals (no token,
// wrong token, foreign Host, foreign Origin, a second page), the end of input when the page is
// closed, and the page's size; measures and reports (never judges: it depends on the machine's
// load) the time from an answer sent to the next frame painted, stage by stage.
//
// node browser_test.mjs MESAFORM ANSWERS [SCREENSHOT.png]
// Exit 0 passed, 1 failed, 77 skipped (no browser or no driver: said on stdout).
import { spawn, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';

const Skip = 77;
const [mesaform, answersFile, screenshotOut] = process.argv.slice(2);
if (!mesaform || !answersFile) {
  console.error('usage: node browser_test.mjs MESAFORM ANSWERS [SCREENSHOT.png]');
  process.exit(2);
}

let failures = 0;
function check(ok, what) {
  if (!ok) {
    failures += 1;
    console.log('FAILED: ' + what);
  }
  return ok;
}

// --- The browser ---------------------------------------------------------------------------

function findChromium() {
  if (process.env.MESAFORM_CHROMIUM) return process.env.MESAFORM_CHROMIUM;
  for (const dir of (process.env.PATH || '').split(':')) {
    for (const name of ['chromium', 'chromium-browser']) {
      const file = path.join(dir || '.', name);
      try {
        fs.accessSync(file, fs.constants.X_OK);
        return file;
      } catch { /* not here */ }
    }
  }
  return null;
}

let puppeteer;
try {
  puppeteer = (await import('puppeteer-core')).default;
} catch (e) {
  console.log('SKIPPED: puppeteer-core is not installed here (make setup installs it): ' + e.message);
  process.exit(Skip);
}
const chromium = findChromium();
if (!chromium) {
  console.log('SKIPPED: no chromium on PATH (install Debian\'s chromium or set MESAFORM_CHROMIUM)');
  process.exit(Skip);
}

const work = fs.mkdtempSync(path.join(os.tmpdir(), 'mesaform-web-'));
const profile = path.join(work, 'profile');
const args = ['--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking',
              '--disable-component-update', '--disable-sync', '--disable-quic',
              '--user-data-dir=' + profile];
// Chromium will not start as root with its sandbox; users are not root, so only then.
if (process.getuid?.() === 0) args.push('--no-sandbox');
let browser;
try {
  browser = await puppeteer.launch({ executablePath: chromium, args, defaultViewport: { width: 1640, height: 700 } });
} catch (e) {
  console.log('SKIPPED: the browser ' + chromium + ' could not be started: ' + e.message);
  fs.rmSync(work, { recursive: true, force: true });
  process.exit(Skip);
}

// --- The program ---------------------------------------------------------------------------

const answers = fs.readFileSync(answersFile, 'utf8').replace(/\r/g, '').split('\n');
if (answers[answers.length - 1] === '') answers.pop();

// The transcript and the pictures of the same answers: the frames the page must show.
function transcriptFrames(dir) {
  fs.mkdirSync(dir, { recursive: true });
  const run = spawnSync(mesaform, ['--png', path.join(dir, 'png')], {
    cwd: dir, input: answers.join('\n') + '\n', env: { ...process.env, MESAFORM_START_FLAG: '1' },
    maxBuffer: 1 << 28,
  });
  if (run.status !== 0) throw new Error('the transcript run ended with status ' + run.status + ': ' + run.stderr);
  const frames = [];
  const lines = run.stdout.toString('latin1').split('\n');
  for (let i = 0; i < lines.length; ++i) {
    const m = /^=== frame (\d+) (text|graphics) at (\d+),(\d+)$/.exec(lines[i]);
    if (!m) continue;
    frames.push({ k: Number(m[1]), graphics: m[2] === 'graphics', row: Number(m[3]), col: Number(m[4]),
                  rows: lines.slice(i + 1, i + 26) });
  }
  return frames;
}

// Starts the planner on the page; resolves with the process, its port, token and address.
function startWeb(dir) {
  fs.mkdirSync(dir, { recursive: true });
  return new Promise((resolve, reject) => {
    // MESAFORM_WEB_TIMING: each frame says how long the planner took from the answer to it.
    const child = spawn(mesaform, ['--web', '0'], {
      cwd: dir, env: { ...process.env, MESAFORM_START_FLAG: '1', MESAFORM_WEB_TIMING: '1' },
    });
    let err = '';
    child.exited = new Promise((done) => child.on('exit', (code) => done(code)));
    child.stderrText = () => err;
    child.stderr.on('data', (d) => {
      err += d;
      const m = /mesaform: open (http:\/\/127\.0\.0\.1:(\d+)\/\?token=([0-9a-f]+))\n/.exec(err);
      if (m) resolve({ child, url: m[1], port: Number(m[2]), token: m[3] });
    });
    child.on('exit', (code) => reject(new Error('mesaform --web ended with ' + code + ': ' + err)));
  });
}

// A raw request, so that the Host and Origin headers are what the test says.
function request(port, target, headers) {
  return new Promise((resolve) => {
    const req = http.request({ host: '127.0.0.1', port, path: target, headers, setHost: false }, (res) => {
      let body = '';
      res.on('data', (d) => { body += d; });
      res.on('end', () => resolve({ status: res.statusCode, body }));
    });
    req.on('upgrade', (res, socket) => { socket.destroy(); resolve({ status: res.statusCode, body: '' }); });
    req.on('error', (e) => resolve({ status: 0, body: String(e) }));
    req.end();
  });
}

function wsHeaders(port, origin) {
  return { Host: '127.0.0.1:' + port, Origin: origin, Connection: 'Upgrade', Upgrade: 'websocket',
           'Sec-WebSocket-Version': '13', 'Sec-WebSocket-Key': 'dGhlIHNhbXBsZSBub25jZQ==' };
}

// --- Pictures ------------------------------------------------------------------------------

// The grey 8-bit pictures the PNG front end writes (no interlace), as rows of bytes.
function readGreyPng(file) {
  const buf = fs.readFileSync(file);
  let pos = 8, width = 0, height = 0;
  const idat = [];
  while (pos < buf.length) {
    const len = buf.readUInt32BE(pos);
    const type = buf.toString('latin1', pos + 4, pos + 8);
    const data = buf.subarray(pos + 8, pos + 8 + len);
    if (type === 'IHDR') {
      width = data.readUInt32BE(0);
      height = data.readUInt32BE(4);
      if (data[8] !== 8 || data[9] !== 0 || data[12] !== 0) throw new Error(file + ': not 8-bit grey');
    } else if (type === 'IDAT') {
      idat.push(data);
    }
    pos += 12 + len;
  }
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const px = new Uint8Array(width * height);
  for (let y = 0; y < height; ++y) {
    const f = raw[y * (width + 1)];
    const line = raw.subarray(y * (width + 1) + 1, (y + 1) * (width + 1));
    for (let x = 0; x < width; ++x) {
      const a = x > 0 ? px[y * width + x - 1] : 0, b = y > 0 ? px[(y - 1) * width + x] : 0;
      const c = x > 0 && y > 0 ? px[(y - 1) * width + x - 1] : 0;
      let v = line[x];
      if (f === 1) v += a;
      else if (f === 2) v += b;
      else if (f === 3) v += (a + b) >> 1;
      else if (f === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      px[y * width + x] = v & 255;
    }
  }
  return { width, height, px };
}

// --- The page ------------------------------------------------------------------------------

// Test-side timing of every answer: when Enter goes to the answer field (sent), when the next
// frame's message arrives (received; the planner says in it how long it took from the answer's
// arrival, served), when the page has taken it (shown), when the animation frame after that
// starts (start) and the task after its paint (painted). Times in ms from sent.
async function instrument(page) {
  await page.evaluateOnNewDocument(() => {
    window.__sent = 0;
    window.__received = 0;
    window.__served = NaN;
    window.__latencies = [];
    window.addEventListener('keydown', (ev) => {
      if (ev.key === 'Enter' && ev.target.id === 'answer') {
        window.__sent = performance.now();
        window.__received = 0;
      }
    }, true);
    // A listener added in the constructor hears each message before the page's own handler.
    const PageSocket = window.WebSocket;
    window.WebSocket = class extends PageSocket {
      constructor(...args) {
        super(...args);
        this.addEventListener('message', (ev) => {
          if (window.__sent && !window.__received && ev.data.startsWith('{"type":"frame"')) {
            window.__received = performance.now();
            window.__served = Number((/"served_us":(\d+)/.exec(ev.data) || [])[1]) / 1000;
          }
        });
      }
    };
    document.addEventListener('DOMContentLoaded', () => {
      const screen = document.getElementById('screen');
      new MutationObserver(() => {
        const sent = window.__sent;
        if (!sent) return;
        window.__sent = 0;
        const frame = Number(screen.dataset.frame);
        const received = window.__received - sent, served = window.__served, shown = performance.now() - sent;
        requestAnimationFrame(() => {
          const start = performance.now() - sent;
          setTimeout(() => window.__latencies.push({ frame, served, received, shown, start, painted: performance.now() - sent }));
        });
      }).observe(screen, { attributes: true, attributeFilter: ['data-frame'] });
    });
  });
}

async function pageState(page) {
  return page.evaluate(() => {
    const screen = document.getElementById('screen');
    const answer = document.getElementById('answer');
    const canvas = document.getElementById('surface');
    const rows = [...screen.children].map((r) => r.textContent);
    let surface = null;
    if (screen.dataset.graphics === '1') {
      // One sample per surface pixel, in the middle of the canvas pixels that show it.
      const ctx = canvas.getContext('2d');
      const img = ctx.getImageData(0, 0, canvas.width, canvas.height).data;
      const bits = [];
      for (let y = 0; y < 200; ++y) {
        const cy = Math.floor((y + 0.5) * canvas.height / 200);
        for (let x = 0; x < 640; ++x) {
          const cx = Math.floor((x + 0.5) * canvas.width / 640);
          bits.push(img[(cy * canvas.width + cx) * 4] > 127 ? '1' : '0');
        }
      }
      surface = bits.join('');
    }
    return {
      frame: Number(screen.dataset.frame), rows, surface,
      canvas: [canvas.width, canvas.height, canvas.getBoundingClientRect().width, canvas.getBoundingClientRect().height],
      rowCount: screen.children.length,
      focused: document.activeElement === answer, disabled: answer.disabled,
      left: answer.offsetLeft, top: answer.offsetTop, maxLength: answer.maxLength,
      layout: document.getElementById('layout').querySelectorAll('[data-dept]').length,
    };
  });
}

// The time from an answer sent to the next frame painted: the median and the slowest over all
// answers, each stage's median, and the stages of the slowest answers. Reported, not judged:
// the figure depends on the machine's load.
function reportLatency(timed, frames) {
  if (timed.length === 0) return;
  const median = (xs) => [...xs].sort((a, b) => a - b)[xs.length >> 1];
  const ms = (x) => x.toFixed(x < 1 ? 2 : 1) + ' ms';
  const painted = timed.map((t) => t.painted);
  const slowest = [...timed].sort((a, b) => b.painted - a.painted);
  console.log(`answer sent to next frame painted over ${timed.length} answers: median ${ms(median(painted))}, ` +
              `slowest ${ms(slowest[0].painted)} (frame ${slowest[0].frame})`);
  const stages = (t) => [['in the planner', t.served], ['on the way to the page', t.received - t.served],
                         ['taking it', t.shown - t.received],
                         ['to the next animation frame', t.start - t.shown], ['drawing and painting', t.painted - t.start]];
  const names = stages(timed[0]).map(([w]) => w);
  console.log('  median of each stage: ' +
              names.map((w, i) => w + ' ' + ms(median(timed.map((t) => stages(t)[i][1])))).join(', '));
  for (const t of slowest.slice(0, 5)) {
    const kind = frames.find((f) => f.k === t.frame)?.graphics ? 'graphics' : 'text';
    console.log(`  frame ${t.frame} (${kind}): ${ms(t.painted)}: ` + stages(t).map(([w, v]) => w + ' ' + ms(v)).join(', '));
  }
}

// The page shows frame `want` (transcript rows, graphics rule) exactly.
function compareFrame(want, got, pngDir) {
  const where = 'frame ' + want.k;
  check(got.rowCount === 25, where + ': #screen has ' + got.rowCount + ' rows');
  for (let r = 0; r < 25; ++r) {
    const shown = got.rows[r] || '';
    const expect = want.rows[r] || '';
    check(shown.length === 80, where + ', row ' + (r + 1) + ': ' + shown.length + ' cells');
    for (let c = 0; c < 80; ++c) {
      const s = shown[c] || ' ', t = expect[c] || ' ';
      if (s === t) continue;
      // On the drawing surface the transcript marks blank cells crossed by lines; the page
      // shows those lines on the canvas, so the cell must have line pixels there.
      const lined = want.graphics && s === ' ' && '-|+'.includes(t) && got.surface &&
        [...Array(8).keys()].some((dy) => got.surface.substr((r * 8 + dy) * 640 + c * 8, 8).includes('1'));
      if (!check(lined, where + ', row ' + (r + 1) + ', column ' + (c + 1) + ': page "' + s + '", transcript "' + t + '"'))
        return;
    }
  }
  check(got.focused && !got.disabled, where + ': the answer field is not focused');
  check(got.left === (want.col - 1) * 12 && got.top === (want.row - 1) * 24,
        where + ': the answer field stands at ' + got.left + ',' + got.top + ', not at row ' + want.row + ' column ' + want.col);
  check(got.maxLength === 81 - want.col, where + ': answer room ' + got.maxLength);
  if (!want.graphics) return;
  check(got.canvas[0] >= 640 && got.canvas[1] >= 200, where + ': canvas of ' + got.canvas.slice(0, 2).join(' x '));
  // The PNG front end's picture: surface pixel (x, y) is picture pixel (2x, ceil(4.8 y)); cells
  // with printed text are left out, since the picture has the glyphs there.
  const png = readGreyPng(path.join(pngDir, 'frame-' + want.k + '.png'));
  let compared = 0, differ = 0;
  for (let y = 0; y < 200; ++y) {
    const py = Math.ceil(24 * y / 5);
    for (let x = 0; x < 640; ++x) {
      if ((got.rows[Math.floor(y / 8)] || '')[Math.floor(x / 8)] !== ' ') continue;
      const inPng = png.px[py * png.width + 2 * x] === 255;
      const onCanvas = got.surface[y * 640 + x] === '1';
      compared += 1;
      if (inPng !== onCanvas) differ += 1;
    }
  }
  check(compared > 0 && differ === 0, where + ': canvas and picture differ at ' + differ + ' of ' + compared + ' pixels');
}

async function waitFrame(page, k) {
  try {
    await page.waitForFunction((want) => Number(document.getElementById('screen').dataset.frame) === want,
                               { timeout: 20000, polling: 'mutation' }, k);
  } catch (e) {
    const seen = await page.evaluate(() => [document.getElementById('screen').dataset.frame,
                                            document.getElementById('status').textContent]);
    throw new Error('frame ' + k + ' did not come; the page shows frame ' + seen[0] + ', status "' + seen[1] + '"');
  }
}

// Waits until the time of the answer that brought frame `k` is taken, so that nothing the test
// does next (reading the page, a screenshot, typing the next answer, a second page) falls into
// the time measured.
async function waitTimed(page, k) {
  await page.waitForFunction((want) => window.__latencies.some((t) => t.frame === want),
                             { timeout: 20000, polling: 'raf' }, k);
}

// --- The checks ----------------------------------------------------------------------------

async function dialogue() {
  const frames = transcriptFrames(path.join(work, 'transcript'));
  check(frames.length === answers.length, 'the transcript has ' + frames.length + ' frames for ' + answers.length + ' answers');
  const web = await startWeb(path.join(work, 'web'));
  const { port, token, url } = web;

  // Refusals, before and while the page is open.
  const refusals = [
    ['no token', '/', { Host: '127.0.0.1:' + port }, 403],
    ['wrong token', '/?token=' + '0'.repeat(32), { Host: '127.0.0.1:' + port }, 403],
    ['token one digit short', '/?token=' + token.slice(1), { Host: '127.0.0.1:' + port }, 403],
    ['foreign Host', '/?token=' + token, { Host: 'attacker.example:' + port }, 403],
    ['Host with another port', '/?token=' + token, { Host: '127.0.0.1:' + (port + 1) }, 403],
    ['no Host', '/?token=' + token, {}, 403],
    ['other path', '/etc/passwd?token=' + token, { Host: '127.0.0.1:' + port }, 404],
    ['script without token', '/mesaform.js', { Host: '127.0.0.1:' + port }, 403],
    ['foreign Origin', '/ws?token=' + token, wsHeaders(port, 'http://attacker.example'), 403],
    ['Origin of another port', '/ws?token=' + token, wsHeaders(port, 'http://127.0.0.1:' + (port + 1)), 403],
    ['WebSocket without Origin', '/ws?token=' + token, wsHeaders(port, undefined), 403],
    ['WebSocket with wrong token', '/ws?token=' + '1'.repeat(32), wsHeaders(port, 'http://127.0.0.1:' + port), 403],
  ];
  for (const [what, target, headers, status] of refusals) {
    for (const k of Object.keys(headers)) if (headers[k] === undefined) delete headers[k];
    const res = await request(port, target, headers);
    check(res.status === status, what + ': status ' + res.status + ', not ' + status);
    check(!res.body.includes('<script'), what + ': the refusal serves the page');
  }
  const pageRes = await request(port, '/?token=' + token, { Host: '127.0.0.1:' + port });
  const scriptRes = await request(port, '/mesaform.js?token=' + token, { Host: 'localhost:' + port });
  check(pageRes.status === 200 && scriptRes.status === 200, 'page ' + pageRes.status + ', script ' + scriptRes.status);
  const size = Buffer.byteLength(pageRes.body) + Buffer.byteLength(scriptRes.body);
  check(size < 100 * 1024, 'page and script take ' + size + ' bytes');

  const page = await browser.newPage();
  await instrument(page);
  await page.goto(url);
  for (let i = 0; i < frames.length; ++i) {
    const want = frames[i];
    await waitFrame(page, want.k);
    if (i > 0) await waitTimed(page, want.k);
    compareFrame(want, await pageState(page), path.join(work, 'transcript', 'png'));
    if (want.graphics && screenshotOut) await page.screenshot({ path: screenshotOut });
    if (i === 5) {
      // A second page is refused with the reason shown, and the first goes on.
      const second = await browser.newPage();
      await second.goto(url);
      await second.waitForFunction(() => document.body.dataset.closed === '1', { timeout: 10000 });
      const status = await second.$eval('#status', (e) => e.textContent);
      check(/another page is already using this planner/.test(status), 'the second page says "' + status + '"');
      await second.close();
      await page.bringToFront();
    }
    await page.type('#answer', answers[i]);
    await page.keyboard.press('Enter');
  }
  const code = await web.child.exited;
  check(code === 0, 'the planner ended with status ' + code + ' after selection 9: ' + web.child.stderrText());
  check(fs.existsSync(path.join(work, 'web', 'plant.msf')), 'the problem was not saved through the page');
  const layouts = await page.evaluate(() => document.getElementById('layout').querySelectorAll('[data-dept]').length);
  check(layouts > 0, 'no layout drawing beside the screen');
  // The example saves three layouts: the table beside the screen has them under its header.
  const table = await page.evaluate(() => [...document.querySelectorAll('#saved tr')].map((r) => r.textContent));
  check(table.length === 4 && /^layout/.test(table[0]) && /^1/.test(table[1]) && /^3/.test(table[3]),
        'the table of saved layouts beside the screen reads ' + JSON.stringify(table));
  await new Promise((r) => setTimeout(r, 200));
  const timed = await page.evaluate(() => window.__latencies);
  const untimed = frames.slice(1).filter((f) => !timed.some((t) => t.frame === f.k)).map((f) => f.k);
  check(untimed.length === 0, 'no time measured for frames ' + untimed.join(', '));
  const unserved = timed.filter((t) => !Number.isFinite(t.served)).map((t) => t.frame);
  check(unserved.length === 0, 'frames without the planner\'s time: ' + unserved.join(', '));
  reportLatency(timed, frames);
  console.log('page and script: ' + size + ' bytes');
  await page.close();
}

// Closing the page ends the input: status 3, and the recovery file only when something would be lost.
async function closing(typed, wantRecovery) {
  const dir = path.join(work, 'close-' + typed.length);
  const web = await startWeb(dir);
  const page = await browser.newPage();
  await page.goto(web.url);
  for (let i = 0; i < typed.length; ++i) {
    await waitFrame(page, i + 1);
    await page.type('#answer', typed[i]);
    await page.keyboard.press('Enter');
  }
  await waitFrame(page, typed.length + 1);
  await page.close();
  const code = await web.child.exited;
  const what = 'closing the page after ' + typed.length + ' answers';
  check(code === 3, what + ': status ' + code);
  check(/input ended/.test(web.child.stderrText()), what + ': stderr says ' + JSON.stringify(web.child.stderrText()));
  const recovery = path.join(dir, 'mesaform-recovery.txt');
  check(fs.existsSync(recovery) === wantRecovery, what + ': recovery file ' + (wantRecovery ? 'missing' : 'written'));
  if (wantRecovery) check(fs.readFileSync(recovery, 'latin1').startsWith('2\r\n"PRESS",500\r\n'), what + ': recovery file holds the problem');
}

try {
  await dialogue();
  await closing([], false);
  await closing(['', 'K', '2', 'PRESS', '500'], true);
} catch (e) {
  failures += 1;
  console.log('FAILED: ' + (e.stack || e));
} finally {
  await browser.close();
  fs.rmSync(work, { recursive: true, force: true });
}
console.log(failures === 0 ? 'passed' : failures + ' checks failed');
process.exit(failures === 0 ? 0 : 1);
