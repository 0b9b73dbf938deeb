// The game on its web page, as a person plays it, in Debian's Chromium
// (headless), loaded from disk and from a static server on 127.0.0.1.
//
// The keys are those of the window test (tests/scripts/window_play.py):
// Enter through the finished intro and title, the menu's arrows, a
// two-player match with nine moves up into the top goal and eight moves on
// the keypad with Num Lock off, Esc, the arrows to QUIT and Enter. At each
// stop the page's frame (its 320 x 200 colour indices and palette, read
// through the page's test hook) must be the headless runner's for the same
// keys, leaving out only the menu's balls and the match clock, which depend
// on the moment. The kick-off side is drawn from the clock, so the runner is
// asked for both and the one the page shows is followed.
//
// Also: the canvas shown at two window sizes (4:3, centred on black, crisp),
// full screen on and off with F11 and Alt+Enter,
// the sound log equal to the runner's, the rendered samples of the goal
// sweep the runner's, sample for sample (or, with the page hidden during the sweep, the
// game's time standing still and a key pressed meanwhile lost), no key of the game left
// to scroll the page, QUIT's black canvas and ending line, and outside text in
// the page's messages shown as the runner shows it.
//
//   node page_test.mjs TURFWICK-HEADLESS BUILD-WEB-FOLDER
import {spawnSync} from 'node:child_process';
import {mkdtempSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join, resolve} from 'node:path';
import {pathToFileURL} from 'node:url';
import {PNG} from 'pngjs';
import puppeteer from 'puppeteer-core';

import {Failure, FrameWatcher, HEIGHT, MATCH_CLOCK, MENU_BALLS, SCREEN_TIMEOUT_MS, WIDTH, check, referencesForBothSides,
        setHidden}
  from './runner_reference.mjs';
import {startServer} from './static_server.mjs';

const KEYPAD = [  // Num Lock off: the keypad's codes with the cursor block's key values
  ['Numpad2', 'ArrowDown', 40], ['Numpad3', 'PageDown', 34], ['Numpad6', 'ArrowRight', 39],
  ['Numpad9', 'PageUp', 33], ['Numpad8', 'ArrowUp', 38], ['Numpad7', 'Home', 36], ['Numpad4', 'ArrowLeft', 37],
  ['Numpad1', 'End', 35],
];
const SWEEP = [];
for (let f = 50; f <= 500; f += 25) SWEEP.push(f);
for (let f = 500; f >= 50; f -= 25) SWEEP.push(f);
const SWEEP_TONE_TICKS = 6;
const AMPLITUDE = 4000;

// The keyboard's presses, besides the frames.
class Player extends FrameWatcher {
  async press(...keys) {
    for (const key of keys) await this.page.keyboard.press(key);
  }

  // A keypad key with Num Lock off, as the browser reports it.
  async pressKeypad(code, key, keyCode) {
    const session = await this.page.createCDPSession();
    for (const type of ['keyDown', 'keyUp'])
      await session.send('Input.dispatchKeyEvent', {type, code, key, windowsVirtualKeyCode: keyCode, location: 3});
    await session.detach();
  }
}

// The displayed colour of a frame pixel, as the window shows it.
const displayed = six => Math.floor((six * 255 + 31) / 63);

function pictureArea(width, height) {
  const [areaWidth, areaHeight] = width * 3 >= height * 4 ? [Math.floor((height * 8 + 3) / 6), height]
                                                           : [width, Math.floor((width * 6 + 4) / 8)];
  return {x: Math.floor((width - areaWidth) / 2), y: Math.floor((height - areaHeight) / 2),
          width: areaWidth, height: areaHeight};
}

// The shown canvas at a window size: the picture fills the largest 4:3 area,
// centred, black around it; a window pixel wholly inside a frame pixel has its
// colour exactly, and one on a pixel edge lies between its neighbours' colours.
async function checkCanvas(page, frame, width, height) {
  await page.setViewport({width, height});
  // The page lays itself out again at its next resize event.
  const until = Date.now() + 10_000;
  for (;;) {
    const wrong = await wrongCanvasPixels(page, frame, width, height);
    if (!wrong) return;
    check(Date.now() < until, wrong);
    await new Promise(done => setTimeout(done, 250));
  }
}

// What is wrong with the canvas shown, or nothing.
async function wrongCanvasPixels(page, frame, width, height) {
  const shot = PNG.sync.read(Buffer.from(await page.screenshot({type: 'png'})));
  if (shot.width !== width || shot.height !== height) return `a screenshot of ${shot.width} x ${shot.height}`;
  const area = pictureArea(width, height);
  const colour = (x, y) => {
    const index = frame.indices[y * WIDTH + x];
    return [0, 1, 2].map(c => displayed(frame.palette[3 * index + c]));
  };
  let wrong = 0, example = '';
  for (let wy = 0; wy < height; ++wy) {
    for (let wx = 0; wx < width; ++wx) {
      const at = 4 * (wy * width + wx), shown = [shot.data[at], shot.data[at + 1], shot.data[at + 2]];
      const inside = wx >= area.x && wx < area.x + area.width && wy >= area.y && wy < area.y + area.height;
      let low = [0, 0, 0], high = [0, 0, 0];
      if (inside) {
        const ax = wx - area.x, ay = wy - area.y;
        const x1 = Math.floor(ax * WIDTH / area.width), x2 = Math.floor(((ax + 1) * WIDTH - 1) / area.width);
        const y1 = Math.floor(ay * HEIGHT / area.height), y2 = Math.floor(((ay + 1) * HEIGHT - 1) / area.height);
        const near = [colour(x1, y1), colour(x2, y1), colour(x1, y2), colour(x2, y2)];
        low = [0, 1, 2].map(c => Math.min(...near.map(n => n[c])));
        high = [0, 1, 2].map(c => Math.max(...near.map(n => n[c])));
        if (x1 !== x2 || y1 !== y2) low = low.map(v => v - 1), high = high.map(v => v + 1);  // a blend's rounding
      }
      if (shown.some((v, c) => v < low[c] || v > high[c])) {
        if (!wrong++) example = `(${wx}, ${wy}) is ${shown}, not within ${low}..${high}`;
      }
    }
  }
  return wrong === 0 ? null : `at ${width} x ${height} ${wrong} window pixels are wrong; ${example}`;
}

// F11 and Alt+Enter switch full screen on and off (Esc from full screen is
// the browser's own, which a page's events cannot show).
async function checkFullScreenKeys(page) {
  const fullScreen = () => page.evaluate(() => document.fullscreenElement !== null);
  const altEnter = async () => {
    await page.keyboard.down('Alt');
    await page.keyboard.press('Enter');
    await page.keyboard.up('Alt');
  };
  for (const [what, press, expected] of [['F11', () => page.keyboard.press('F11'), true],
                                         ['Alt+Enter', altEnter, false], ['Alt+Enter', altEnter, true],
                                         ['F11', () => page.keyboard.press('F11'), false]]) {
    await press();
    await page.waitForFunction(on => (document.fullscreenElement !== null) === on, {timeout: 5000, polling: 100}, expected)
      .catch(() => {});
    check(await fullScreen() === expected, `${what} left full screen ${expected ? 'off' : 'on'}`);
  }
}

// Rows [start, frequency, length] of a sound log.
const rows = log => log.trim().split('\n').slice(1).map(line => line.split(',').map(Number));

function checkSoundLog(pageLog, runnerLog) {
  const page = rows(pageLog), runner = rows(runnerLog);
  const tones = list => list.map(([, frequency, length]) => `${frequency} Hz for ${length}`);
  check(JSON.stringify(tones(page)) === JSON.stringify(tones(runner)),
        `the page's sound log ${JSON.stringify(tones(page))} is not the runner's ${JSON.stringify(tones(runner))}`);
  for (let i = 1; i < page.length; ++i)
    check(page[i][0] >= page[i - 1][0] + page[i - 1][2] - 1, `sound entry ${i} starts before the one before ended`);
  const sweep = runner.filter(([, frequency, length]) => frequency > 0 && length === SWEEP_TONE_TICKS);
  check(JSON.stringify(sweep.map(row => row[1])) === JSON.stringify(SWEEP), 'the runner\'s log has no goal sweep');
  check(runner.some(([, frequency]) => frequency === 0), 'the runner\'s log has no pauses of the intro');
}

// The runs of samples that are not silence.
function sounding(samples) {
  const runs = [];
  for (let i = 0; i < samples.length;) {
    if (samples[i] === 0) { ++i; continue; }
    let end = i;
    while (end < samples.length && samples[end] !== 0) ++end;
    runs.push(samples.subarray(i, end));
    i = end;
  }
  return runs;
}

// The rendered samples of the goal sweep: 38 square waves of ±4000 at their
// frequencies, each 6 player ticks long (454 or 455 samples at 44,100 Hz),
// one right after the other as on the player's timeline (a tone's first
// sample falls where its start does, counted from the first tone's), each
// starting on its first half period.
function checkSweepSamples(samples, runnerLog) {
  check(samples.every(s => s === 0 || s === AMPLITUDE || s === -AMPLITUDE),
        'the rendered samples hold other levels than 0 and ±4000');
  const runs = sounding(samples);
  check(runs.length === 1, `${runs.length} separate sounds rendered (${runs.map(run => run.length)}), not one sweep`);
  const sweep = runs[0];
  const tones = rows(runnerLog).filter(([, frequency, length]) => frequency > 0 && length === SWEEP_TONE_TICKS);
  check(JSON.stringify(tones.map(row => row[1])) === JSON.stringify(SWEEP), 'the runner\'s log has no goal sweep');
  const sampleAt = playerTicks => Math.floor(playerTicks * 2048 * 44100 / 1193182);
  const bounds = tones.map(([start]) => sampleAt(start - tones[0][0]))
    .concat(sampleAt(tones.at(-1)[0] + SWEEP_TONE_TICKS - tones[0][0]));
  check(sweep.length === bounds.at(-1), `the sweep is ${sweep.length} samples long, not ${bounds.at(-1)}`);
  tones.forEach(([, frequency], n) => {
    const tone = sweep.subarray(bounds[n], bounds[n + 1]);
    check(tone.length >= 454 && tone.length <= 455, `sweep tone ${n + 1} is ${tone.length} samples long`);
    const wave = i => (Math.floor(i * 2 * frequency / 44100) % 2 === 0 ? AMPLITUDE : -AMPLITUDE);
    check(tone.every((s, i) => s === wave(i)), `sweep tone ${n + 1} is not a square wave of ${frequency} Hz`);
  });
}


// The page stopped for a while, as a tab in the background may be, like a
// process stopped and continued: the game then goes on from the time it is.
async function freeze(page, ms) {
  const session = await page.createCDPSession();
  await session.send('Page.setWebLifecycleState', {state: 'frozen'});
  await new Promise(done => setTimeout(done, ms));
  await session.send('Page.setWebLifecycleState', {state: 'active'});
  await session.detach();
}

// Text from outside in the page's messages (a server's reason, a room's
// name) is shown as the runner shows an unknown option.
async function checkShownText(page, headless) {
  const word = '--odd\u0001\u00e9\u001b[2J';
  const runner = spawnSync(headless, [word], {encoding: 'latin1'}).stderr.split('\n')[0];
  const shown = await page.evaluate(text => Module.turfwickShownText(text, 40), word);
  check(runner === `turfwick-headless: unknown option ${shown}`, `the page shows "${shown}" where the runner says "${runner}"`);
}

async function playAWholeRun(browser, url, references, hiddenDuringTheGoal, headless) {
  const page = await browser.newPage();
  const errors = [];
  page.on('pageerror', error => errors.push(error.message));
  page.on('console', message => message.type() === 'error' && errors.push(message.text()));
  // Which keydowns (other than a modifier alone) the page left to the
  // browser, seen after the page's own handlers have run.
  await page.evaluateOnNewDocument(() => {
    window.keysNotPrevented = [];
    window.addEventListener('keydown', event => setTimeout(() => {
      const modifier = ['Alt', 'Control', 'Shift', 'Meta'].includes(event.key);
      if (!event.defaultPrevented && !modifier) window.keysNotPrevented.push(event.key);
    }));
  });
  await page.setViewport({width: 1600, height: 1200});
  await page.goto(url);
  check(await page.title() === 'KORVAL TURFWICK ZETA', `the tab's title is ${await page.title()}`);
  const player = new Player(page);
  const any = references[0].frames;
  await player.expect('the finished intro', any.intro);
  const intro = await player.frame();
  await checkCanvas(page, intro, 960, 720);
  await checkCanvas(page, intro, 1400, 900);
  await checkShownText(page, headless);
  await page.setViewport({width: 1600, height: 1200});
  await checkFullScreenKeys(page);
  await player.expect('the finished intro after full screen and back', any.intro);

  await player.press('Enter');
  await player.expect('the finished title', any.title);
  await player.press('Enter');
  await player.expect('the menu', any.menu, MENU_BALLS);
  await player.press('ArrowDown');
  await player.expect('the menu on TWO PLAYERS', any.menu_two_players, MENU_BALLS);
  await player.press('Enter');
  const reference = await player.kickOff(references);
  const frames = reference.frames;

  // Heard; or cut by hiding the page, which pauses the game: its time stands
  // still, a key pressed meanwhile never reaches it, and the sweep goes on
  // when the page shows again.
  await page.evaluate(() => turfwick.startCapture());
  await player.press(...Array(9).fill('ArrowUp'));
  await player.expect('the goal after nine moves up', frames.goal, MATCH_CLOCK);
  if (hiddenDuringTheGoal) {
    await setHidden(page, true);
    const hiddenAt = await page.evaluate(() => turfwick.now());
    await player.press('ArrowDown');
    await freeze(page, 2000);
    check(await page.evaluate(() => turfwick.now()) === hiddenAt, 'the game\'s time went on while the page was hidden');
    await setHidden(page, false);
  }
  for (const key of KEYPAD) await player.pressKeypad(...key);
  await player.expect('the keypad\'s moves, as the cursor block\'s', frames.keypad, MATCH_CLOCK);
  // The sweep has ended on the timeline long before the keypad's eight moves.
  const captured = Buffer.from(await page.evaluate(() => turfwick.capturedSamples()), 'base64');
  const samples = new Int16Array(captured.buffer, captured.byteOffset, captured.length / 2);
  if (hiddenDuringTheGoal)
    check(samples.every(s => s === 0 || s === AMPLITUDE || s === -AMPLITUDE), 'the cut sweep holds other levels');
  else
    checkSweepSamples(samples, reference.soundLog);

  await player.press('Escape');
  await player.expect('the menu after Esc', frames.menu_again, MENU_BALLS);
  await player.press('ArrowDown', 'ArrowDown');
  await player.expect('the menu on QUIT', frames.quit, MENU_BALLS);
  await player.press('Enter');

  await page.waitForFunction(() => turfwick.ended() !== null, {timeout: SCREEN_TIMEOUT_MS, polling: 100});
  const ended = await page.evaluate(() => turfwick.ended());
  check(ended.status === 0, `QUIT ended the game with status ${ended.status}: ${ended.message}`);
  const line = await page.$eval('#ending', element => (element.hidden ? '' : element.textContent));
  check(/has ended/.test(line) && /[Rr]eload/.test(line), `after QUIT the page says "${line}"`);
  check(await page.$eval('#screen', canvas => canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height)
    .data.every((v, i) => i % 4 === 3 || v === 0)), 'after QUIT the canvas is not black');

  checkSoundLog(await page.evaluate(() => turfwick.soundLog()), reference.soundLog);
  check(await page.evaluate(() => turfwick.audioState()) === 'closed', 'the page\'s audio did not end with the game');
  const left = await page.evaluate(() => window.keysNotPrevented);
  check(left.length === 0, `keys left to the browser, which may scroll the page: ${left}`);
  check(await page.evaluate(() => window.scrollX === 0 && window.scrollY === 0), 'the page scrolled');
  check(errors.length === 0, `the page reported errors: ${errors}`);
  await page.close();
}

async function main() {
  const [headless, webFolder] = process.argv.slice(2).map(path => resolve(path));
  const work = mkdtempSync(join(tmpdir(), 'turfwick-page-'));
  const browser = await puppeteer.launch({
    executablePath: '/usr/bin/chromium',
    args: ['--no-sandbox', '--autoplay-policy=no-user-gesture-required'],
  });
  let server = null;
  try {
    const references = referencesForBothSides(headless, work);
    const query = '?sound-log';
    console.log('from disk');
    await playAWholeRun(browser, pathToFileURL(join(webFolder, 'index.html')).href + query, references, false, headless);
    server = await startServer(webFolder);
    console.log('from', server.url);
    await playAWholeRun(browser, server.url + query, references, true, headless);
    console.log('page test: passed');
  } finally {
    if (server) server.stop();
    await browser.close();
    rmSync(work, {recursive: true, force: true});
  }
}

main().catch(error => {
  console.error(error instanceof Failure ? `page test: FAILED: ${error.message}` : error);
  process.exit(1);
});
