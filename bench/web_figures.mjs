// The web page's figures in headless Chromium, each beside a plain page that
// the same browser shows in the same run, written into docs/BENCHMARKS.md as
// its section "The web page" (bench/window_figures.py writes the rest).
//
//   node web_figures.mjs BUILD-WEB-FOLDER TURFWICK-HEADLESS BENCHMARKS.md [--clock]
//
// --clock adds the match clock after ten minutes of wall time against the
// runner's for the same keys at the same ticks (ten minutes more).
//
// The offline start and a whole match's link are measured on the page served
// from python3's static server on 127.0.0.1 (stopped by its PID).
import {spawnSync} from 'node:child_process';
import {mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync} from 'node:fs';
import {createRequire} from 'node:module';
import {cpus, tmpdir} from 'node:os';
import {join, resolve} from 'node:path';
import {pathToFileURL} from 'node:url';
import {gzipSync} from 'node:zlib';

// The browser driver of the page's tests, at the version of their lock file.
const puppeteer = createRequire(new URL('../tests/web/package.json', import.meta.url))('puppeteer-core');
const {startServer} = await import('../tests/web/static_server.mjs');

const TICK_COUNTS = 65536;
const TIMER_HZ = 1193182;
const PROCESSOR_SECONDS = 20;
const CLOCK_MINUTES = 10;
const START_RUNS = 10;
const SECTION = '## The web page';

const sleep = ms => new Promise(done => setTimeout(done, ms));
const median = values => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

// A page that only draws a 320 x 200 picture on its canvas from an inline
// script: once, or at 18.2 Hz, shown as large as the game's; the least work a
// frame can be (one typed-array write a pixel), so that the game's figure is
// set beside a floor, not beside another program's waste.
function plainPage(folder, name, every) {
  const path = join(folder, name);
  writeFileSync(path, `<!DOCTYPE html><html><head><meta charset="utf-8"><style>
html, body { margin: 0; overflow: hidden; background: #000; }
canvas { position: absolute; left: 0; top: 0; width: 100vw; height: 100vh; }
</style></head><body><canvas width="320" height="200"></canvas><script>
const context = document.querySelector('canvas').getContext('2d', {alpha: false});
const picture = context.createImageData(320, 200);
const pixels = new Uint32Array(picture.data.buffer);
let frame = 0;
function draw() {
  for (let i = 0; i < pixels.length; ++i) pixels[i] = 0xffaa5500 | ((i + frame) & 255);
  context.putImageData(picture, 0, 0);
  ++frame;
  if (window.firstPictureMs === undefined) window.firstPictureMs = performance.now();
}
draw();
${every ? `setInterval(draw, ${every});` : ''}
</script></body></html>`);
  return pathToFileURL(path).href;
}

// Processor seconds of the browser and all its processes so far.
function browserSeconds(browserPid) {
  const parents = new Map(), used = new Map();
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const fields = readFileSync(`/proc/${entry}/stat`, 'latin1').split(') ')[1].split(' ');
      parents.set(Number(entry), Number(fields[1]));
      used.set(Number(entry), (Number(fields[11]) + Number(fields[12])) / 100);
    } catch {
      // gone meanwhile
    }
  }
  const belongs = pid => {
    for (let at = pid; at > 1; at = parents.get(at)) if (at === browserPid) return true;
    return false;
  };
  let total = 0;
  for (const [pid, seconds] of used) if (belongs(pid)) total += seconds;
  return total;
}

async function processorUse(browser) {
  const pid = browser.process().pid;
  const before = browserSeconds(pid), started = performance.now();
  await sleep(PROCESSOR_SECONDS * 1000);
  return 100 * (browserSeconds(pid) - before) / ((performance.now() - started) / 1000);
}

async function firstPicture(browser, url, read) {
  const page = await browser.newPage();
  await page.goto(url);
  await page.waitForFunction(read, {timeout: 30_000});
  const ms = await page.evaluate(read);
  await page.close();
  return ms;
}

const tick = page => page.evaluate(() => Math.floor(turfwick.now() / 65536));

async function waitForScreen(page, screen, timeout = 60_000) {
  await page.waitForFunction(name => turfwick.state().screen === name, {timeout, polling: 100}, screen);
}

// The keys of a whole run up to an idle two-player match, each at the tick
// the page took it.
async function startAMatch(page, keysAt) {
  const press = async key => {
    await page.keyboard.press(key);
    keysAt.push([await tick(page), key]);
  };
  await page.waitForFunction(() => window.turfwick && turfwick.ready());
  return press;
}

function timeText(counts) {
  const hundredths = Math.floor(counts * 100 / TIMER_HZ);
  const part = (value, size) => String(value).padStart(size, '0');
  return `${part(Math.floor(hundredths / 360000), 2)}:${part(Math.floor(hundredths / 6000) % 60, 2)}:` +
         `${part(Math.floor(hundredths / 100) % 60, 2)}.${part(hundredths % 100, 2)}`;
}

const RUNNER_KEYS = {Enter: 'enter', ArrowDown: 'down'};

// The runner's match clock for the same keys at the same ticks, at ticks.
function runnerClocks(headless, start, keysAt, ticks) {
  const folder = mkdtempSync(join(tmpdir(), 'turfwick-clock-'));
  const script = keysAt.map(([at, key]) => `at ${at} key ${RUNNER_KEYS[key]}`)
    .concat(ticks.map(at => `at ${at} state state-${at}.json`), [`at ${Math.max(...ticks) + 1} stop`]).join('\n');
  writeFileSync(join(folder, 'script.txt'), script + '\n');
  const run = spawnSync(headless, ['--start', start, '--max-ticks', '100000', 'script.txt'], {cwd: folder});
  if (run.status !== 0) throw new Error(`the runner ended with status ${run.status}: ${run.stderr}`);
  const clocks = ticks.map(at => {
    const state = JSON.parse(readFileSync(join(folder, `state-${at}.json`), 'utf8'));
    return `${state.match_minutes}:${String(state.match_seconds).padStart(2, '0')}`;
  });
  rmSync(folder, {recursive: true, force: true});
  return clocks;
}

const PRESS_RUNS = 12;

// Milliseconds from a press on the page's own controls to the next refresh
// that shows its picture, in the menu (each press moves the mark): a finger
// on the touch pad, or a gamepad's d-pad read at the page's next frame. The
// median and the longest of PRESS_RUNS.
async function pressToPicture(browser, url, kind) {
  const page = await browser.newPage();
  if (kind === 'touch') await page.setViewport({width: 844, height: 390, deviceScaleFactor: 3, isMobile: true, hasTouch: true});
  else await page.evaluateOnNewDocument(() => {
    const pad = {index: 0, id: 'a stub', connected: true, mapping: 'standard', axes: [0, 0, 0, 0],
                 buttons: Array.from({length: 17}, () => ({pressed: false, value: 0}))};
    navigator.getGamepads = () => [pad];
    window.stubPad = pad;
  });
  await page.goto(url);
  await page.waitForFunction(() => window.turfwick && turfwick.ready());
  await page.evaluate(() => {
    // The moment of the press, and the refresh after the first picture since.
    window.pressed = null;
    window.shownAfter = null;
    window.addEventListener('pointerdown', event => { window.pressed = event.timeStamp; }, true);
    const show = Module.turfwickShow;
    Module.turfwickShow = (...part) => {
      show(...part);
      if (window.pressed !== null && window.shownAfter === null)
        requestAnimationFrame(() => { window.shownAfter = performance.now() - window.pressed; });
    };
    if (window.stubPad) window.dispatchEvent(new Event('gamepadconnected'));
  });
  const session = await page.createCDPSession();
  const centre = async id => page.$eval(`#${id}`, element => {
    const box = element.getBoundingClientRect();
    return [box.x + box.width / 2, box.y + box.height / 2, box.width / 2];
  });
  const tap = async (x, y) => {
    await session.send('Input.dispatchTouchEvent', {type: 'touchStart', touchPoints: [{x, y, id: 1}]});
    await session.send('Input.dispatchTouchEvent', {type: 'touchEnd', touchPoints: []});
  };
  const button = async index => {
    await page.evaluate(index => {
      stubPad.buttons[index].pressed = true;
      window.pressed = performance.now();
    }, index);
    await sleep(100);
    await page.evaluate(index => { stubPad.buttons[index].pressed = false; }, index);
  };
  const enter = kind === 'touch' ? async () => tap(...(await centre('enter')).slice(0, 2)) : () => button(0);
  await waitForScreen(page, 'intro');
  for (const screen of ['title', 'menu']) {
    await sleep(500);
    await enter();
    await waitForScreen(page, screen);
  }
  await sleep(1000);
  const times = [];
  for (let run = 0; run < PRESS_RUNS; ++run) {
    await page.evaluate(() => { window.pressed = null; window.shownAfter = null; });
    const down = run % 2 === 0;
    if (kind === 'touch') {
      const [x, y, radius] = await centre('pad');
      await tap(x, y + (down ? 0.7 : -0.7) * radius);
    } else {
      await button(down ? 13 : 12);
    }
    await page.waitForFunction(() => window.shownAfter !== null, {timeout: 5000});
    times.push(await page.evaluate(() => window.shownAfter));
    await sleep(150 + Math.random() * 100);  // at random moments of a tick
  }
  await page.close();
  return {median: median(times), longest: Math.max(...times)};
}

// The files of the page the service worker keeps, and the worker itself.
function pageFiles(webFolder) {
  const worker = readFileSync(join(webFolder, 'sw.js'), 'utf8');
  const kept = /const files = \[([^\]]*)\]/.exec(worker)[1].split(',').map(name => name.trim().replace(/^'|'$/g, ''));
  return kept.concat('sw.js');
}

// A second start with the network cut off, to the first picture: the first
// visit has let the service worker keep the page.
async function offlineStarts(browser, url) {
  const context = await browser.createBrowserContext();
  try {
    const first = await context.newPage();
    await first.goto(url);
    await first.waitForFunction(async () => window.turfwick && (await turfwick.workerBuild()) === turfwick.build(),
                                {timeout: 30_000});
    await first.close();
    const starts = [];
    for (let run = 0; run < START_RUNS; ++run) {
      const page = await context.newPage();
      await page.setOfflineMode(true);
      await page.goto(url);
      await page.waitForFunction(() => window.turfwick && turfwick.firstPictureMs(), {timeout: 30_000});
      starts.push(await page.evaluate(() => turfwick.firstPictureMs()));
      await page.close();
    }
    return median(starts);
  } finally {
    await context.close();
  }
}

// A whole two-player match to full time as the page records one: the keys
// of a person who moves about once a second, each within a tick (at T+C),
// then Enter on the full-time screen. The runner says where full time falls.
function wholeMatchRecording(headless) {
  let seed = 20261221;
  const random = bound => {
    seed = (seed * 1103515245 + 12345) % 2147483648;
    return seed % bound;
  };
  const directions = ['up', 'pgup', 'right', 'pgdn', 'down', 'end', 'left', 'home'];
  const moves = [];
  for (let tick = 300; tick < 14_000; tick += 10 + random(30))
    moves.push([tick, `at ${tick}+${random(TICK_COUNTS)} key ${directions[random(8)]}`]);
  const menu = ['at 20+1234 key enter', 'at 60+40000 key enter', 'at 100+777 key down', 'at 120+5000 key enter'];
  const folder = mkdtempSync(join(tmpdir(), 'turfwick-match-'));
  try {
    const probes = [];
    for (let tick = 10_000; tick <= 14_000; tick += 50) probes.push(tick);
    const script = menu.concat(moves.map(([, line]) => line), probes.map(tick => `at ${tick} state s${tick}.json`),
                               ['at 14001 stop']).join('\n');
    writeFileSync(join(folder, 'match.txt'), `start 12:00:00+0\n${script}\n`);
    const run = spawnSync(headless, ['--max-ticks', '100000', 'match.txt'], {cwd: folder});
    if (run.status !== 0) throw new Error(`the runner ended with status ${run.status}: ${run.stderr}`);
    const fullTime = probes.find(tick => JSON.parse(readFileSync(join(folder, `s${tick}.json`), 'utf8')).screen === 'full_time');
    if (!fullTime) throw new Error('the generated match never reached full time');
    const lines = ['# Recorded by KORVAL TURFWICK ZETA 1.0.0 on a web page on 2026-12-21 12:00:00 +0000.',
                   '# Replay it with: turfwick-headless FILE, or turfwick --replay FILE', 'start 12:00:00+0', ...menu,
                   ...moves.filter(([tick]) => tick < fullTime).map(([, line]) => line),
                   `at ${fullTime + 40}+3000 key enter`, `at ${fullTime + 60} stop`];
    return {text: lines.join('\n') + '\n', keys: lines.filter(line => / key /.test(line)).length, fullTime};
  } finally {
    rmSync(folder, {recursive: true, force: true});
  }
}

// The link the page makes of a recording (its own share code), served.
async function linkLength(browser, url, recording) {
  const page = await browser.newPage();
  await page.goto(url);
  await page.waitForFunction(() => window.turfwick && turfwick.ready());
  const link = await page.evaluate(text => turfwick.linkOf(text), recording.text);
  await page.close();
  return {link: link.length, fragment: link.length - link.indexOf('#'), keys: recording.keys, text: recording.text.length};
}

async function measure(webFolder, headless, withClock) {
  const folder = mkdtempSync(join(tmpdir(), 'turfwick-figures-'));
  const game = pathToFileURL(join(webFolder, 'index.html')).href;
  const figures = {};
  const files = pageFiles(webFolder);
  figures.files = files.length;
  figures.gzip = files.map(name => gzipSync(readFileSync(join(webFolder, name)), {level: 9}).length)
    .reduce((a, b) => a + b, 0);
  const recording = wholeMatchRecording(headless);

  const browser = await puppeteer.launch({
    executablePath: '/usr/bin/chromium',
    args: ['--no-sandbox', '--autoplay-policy=no-user-gesture-required'],
    defaultViewport: {width: 960, height: 720},
  });
  try {
    const plain = plainPage(folder, 'once.html', 0), ticking = plainPage(folder, 'ticking.html', 1000 / 18.2);
    const gameStarts = [], plainStarts = [];
    for (let run = 0; run < START_RUNS; ++run) {
      gameStarts.push(await firstPicture(browser, game, () => window.turfwick && turfwick.firstPictureMs()));
      plainStarts.push(await firstPicture(browser, plain, () => window.firstPictureMs));
    }
    figures.starts = {game: median(gameStarts), plain: median(plainStarts)};
    figures.touch = await pressToPicture(browser, game, 'touch');
    figures.gamepad = await pressToPicture(browser, game, 'gamepad');

    const server = await startServer(webFolder);
    try {
      figures.offlineStart = await offlineStarts(browser, server.url);
      figures.link = await linkLength(browser, server.url, recording);
    } finally {
      server.stop();
    }

    // The floor alone, before the game's page opens: beside a page still
    // open its figure would hold that page's cost too.
    const beside = await browser.newPage();
    await beside.goto(ticking);
    await sleep(1_000);
    figures.ticking = await processorUse(browser);
    await beside.close();

    const run = await browser.newPage();
    await run.goto(game);
    const keysAt = [];
    const press = await startAMatch(run, keysAt);
    await waitForScreen(run, 'intro');
    await sleep(12_000);  // the intro finishes
    await press('Enter');
    await waitForScreen(run, 'title');
    await sleep(9_000);  // the title finishes
    figures.title = await processorUse(browser);
    await press('Enter');
    await waitForScreen(run, 'menu');
    await sleep(1_000);
    figures.menu = await processorUse(browser);
    await press('ArrowDown');
    await press('Enter');
    await waitForScreen(run, 'match');
    await sleep(9_000);  // as long as the title: the browser works on a while after a page stops animating
    figures.match = await processorUse(browser);
    const kickOff = await run.evaluate(() => turfwick.now());

    if (withClock) {
      await sleep(Math.max(0, CLOCK_MINUTES * 60_000 - (await run.evaluate(() => turfwick.now()) - kickOff) * 1000 / TIMER_HZ));
      const [counts, state, start] = await run.evaluate(() => [turfwick.now(), turfwick.state(), turfwick.startTimeOfDay()]);
      const at = Math.floor(counts / TICK_COUNTS);
      figures.clock = {
        page: `${state.match_minutes}:${String(state.match_seconds).padStart(2, '0')}`,
        runner: runnerClocks(headless, timeText(start), keysAt, [at - 1, at, at + 1]),
        minutes: (counts - kickOff) / TIMER_HZ / 60,
      };
    }
  } finally {
    await browser.close();
    rmSync(folder, {recursive: true, force: true});
  }
  return figures;
}

function rows(figures) {
  const percent = value => `${value.toFixed(1)} % of one core`;
  const later = figures.starts.game - figures.starts.plain;
  const result = [
    [`The whole page (its ${figures.files} files: index.html, turfwick.js with the WebAssembly inside, the manifest, ` +
     'the icons and the service worker), each gzip-compressed',
     `${(figures.gzip / 1024).toFixed(0)} KB`, 'at most 150 KB', figures.gzip <= 150 * 1024],
    ['First picture after navigation, beside a page that draws its canvas from an inline script (median of ' +
     `${START_RUNS} each, from disk)`,
     `${figures.starts.game.toFixed(0)} ms against ${figures.starts.plain.toFixed(0)} ms: ${later.toFixed(0)} ms later`,
     'at most 150 ms later', later <= 150],
    ...['touch', 'gamepad'].map(kind => [
      `${kind === 'touch' ? 'A finger on the touch pad' : 'A gamepad\'s d-pad (read at the page\'s next frame)'} ` +
      `to the refresh showing its picture, in the menu (median and longest of ${PRESS_RUNS})`,
      `${figures[kind].median.toFixed(0)} ms, at most ${figures[kind].longest.toFixed(1)} ms`,
      'at most 72 ms (a tick and a refresh)', figures[kind].longest <= 72]),
    [`A second start with the network cut off, served from 127.0.0.1, to the first picture (median of ${START_RUNS})`,
     `${figures.offlineStart.toFixed(0)} ms`, 'at most 1 s', figures.offlineStart <= 1000],
    [`The link of a whole two-player match to full time (${figures.link.keys} key lines, a ${figures.link.text}-character ` +
     'recording; a press about every second, generated and played through by the runner)',
     `${figures.link.link} characters, of which the fragment ${figures.link.fragment}`, 'at most 8 KB',
     figures.link.link <= 8192],
    ['Browser processor use at the finished title, 960 x 720', percent(figures.title), 'at most 3 % of one core',
     figures.title <= 3],
    ['Browser processor use in an idle two-player match, 960 x 720', percent(figures.match),
     'at most 3 % of one core', figures.match <= 3],
    ['Browser processor use in the menu, 960 x 720, beside a page that puts a 320 x 200 picture on its canvas ' +
     'at 18.2 Hz (one typed-array write a pixel), shown as large', `${percent(figures.menu)} against ${percent(figures.ticking)}: ` +
     `${(figures.menu / figures.ticking).toFixed(2)} times`, 'at most 1.5 times', figures.menu <= 1.5 * figures.ticking],
  ];
  if (figures.clock) {
    const {page, runner, minutes} = figures.clock;
    result.push([`Match clock after ${minutes.toFixed(1)} minutes of wall time, against the runner's for the same ` +
                 'keys at the same ticks (a tick before, at, after)', `${page} against ${runner.join(', ')}`,
                 'the same as the runner\'s within a tick', runner.includes(page)]);
  }
  return result;
}

// What a reader needs beside a MISSED row or the touch's, and a figure this
// run left out.
function notesOn(figures, rowsOfFigures) {
  const missed = start => rowsOfFigures.some(([figure, , , met]) => figure.startsWith(start) && !met);
  const notes = [];
  if (missed('The whole page'))
    notes.push('The page passed 150 KB as network play and the touch controls came in (129 KB measured before them).');
  // Met or not: the longest of a dozen presses is a matter of luck.
  notes.push('A touch reaches a page that is drawing only at the browser\'s next frame (up to 18 ms on a plain page ' +
             'drawing at 18.2 Hz, about 3 ms on a still one, in the same Chromium), and the game takes a key only at its ' +
             'next tick: a finger\'s worst press is that wait over a key\'s, and one run\'s longest of ' +
             `${PRESS_RUNS} may pass 72 ms. A gamepad is read at a frame, so it has none.`);
  if (!figures.clock) notes.push('The match clock after ten minutes is measured with `--clock` (`make bench`); this run left it out.');
  return notes.flatMap(note => [note, '']);
}

function writeSection(path, rowsOfFigures, notes) {
  const where = `${cpus()[0].model}, ${cpus().length} cores, load average ` +
                `${readFileSync('/proc/loadavg', 'utf8').split(' ').slice(0, 3).join(' ')} at the end`;
  const lines = [
    SECTION, '',
    'Measured by `make bench` with `bench/web_figures.mjs` in headless Chromium (Debian\'s), the page opened from ' +
    'disk; processor use is that of all the browser\'s processes over ' +
    `${PROCESSOR_SECONDS} s, with the page's sound open (it sleeps through half a second of silence), each still screen ` +
    'after 9 s on it, the floor page measured alone.', '',
    `Measured on ${new Date().toISOString().slice(0, 10)}: ${where}.`, '',
    '| Figure | Measured | Goal | |', '|---|---|---|---|',
    ...rowsOfFigures.map(([figure, measured, goal, met]) => `| ${figure} | ${measured} | ${goal} | ${met ? 'met' : 'MISSED'} |`),
    '', ...notes,
  ];
  let text = readFileSync(path, 'utf8');
  const at = text.indexOf(SECTION);
  if (at >= 0) text = text.slice(0, at);
  writeFileSync(path, text.replace(/\n*$/, '\n\n') + lines.join('\n'));
}

const [webFolder, headless, benchmarks] = process.argv.slice(2, 5).map(path => resolve(path));
const figures = await measure(webFolder, headless, process.argv.includes('--clock'));
const measured = rows(figures);
writeSection(benchmarks, measured, notesOn(figures, measured));
for (const [figure, value, , met] of measured) console.log(`${met ? 'met   ' : 'MISSED'} ${figure}: ${value}`);
