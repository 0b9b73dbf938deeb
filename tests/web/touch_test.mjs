// The page on a phone, with a gamepad, and with the window's conveniences,
// in Debian's Chromium (headless), loaded from disk.
//
// A phone (touch emulation, device scale 3): at 390 x 844 and 844 x 390 (and
// narrower landscapes down to 568 x 320) the page's controls stand beside the
// picture (below it, in the side margins), never over it nor over one
// another, and hide while a keyboard is used. A whole two-player match
// is played by touch alone: taps on the picture for Enter, the pad (two
// fingers at once, and one finger sliding round all eight directions), taps
// on the pitch toward a point, the Enter and Esc buttons. At each stop the
// page's frame is the headless runner's for the same keys (as in
// page_test.mjs); the page never scrolls or zooms.
//
// On a desktop page: F1's card, Pause and a hidden page stop the game's time
// and keep every key from it; F6-F8 mark their change and set the level;
// F9 rings the ball over the picture, never in its pixels; F12 downloads the
// runner's own snapshot, byte for byte; the settings come back after a
// reload. Then a gamepad, through a stubbed navigator.getGamepads(), plays
// the menu and nine moves into the goal: the runner's pictures.
//
//   node touch_test.mjs TURFWICK-HEADLESS BUILD-WEB-FOLDER
import {existsSync, mkdtempSync, readFileSync, readdirSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join, resolve} from 'node:path';
import {pathToFileURL} from 'node:url';
import puppeteer from 'puppeteer-core';

import {Failure, FrameWatcher, HEIGHT, MATCH_CLOCK, MENU_BALLS, SCREEN_TIMEOUT_MS, WIDTH, check, referencesForBothSides,
        setHidden} from './runner_reference.mjs';

const sleep = ms => new Promise(done => setTimeout(done, ms));
// Counter-clockwise from the right, as the pad's directions.
const ANGLES = {right: 0, pgup: 45, up: 90, home: 135, left: 180, end: 225, down: 270, pgdn: 315};

async function rectOf(page, id) {
  return page.$eval(`#${id}`, element => {
    const box = element.getBoundingClientRect();
    return {x: box.x, y: box.y, width: box.width, height: box.height, shown: box.width > 0};
  });
}
const overlaps = (a, b) => a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;

async function phonePage(browser, url, width, height, errors) {
  const page = await browser.newPage();
  page.on('pageerror', error => errors.push(error.message));
  await page.setViewport({width, height, deviceScaleFactor: 3, isMobile: true, hasTouch: true});
  await page.goto(url);
  await page.waitForFunction(() => window.turfwick && turfwick.ready());
  return page;
}

// Where the controls stand at a size: beside the picture, inside the window,
// the pad at least a fifth of the short side.
async function checkPlaces(page, width, height) {
  const screen = await rectOf(page, 'screen');
  const portrait = height > width;
  for (const id of ['pad', 'enter', 'esc', 'tools']) {
    const box = await rectOf(page, id);
    const where = `at ${width} x ${height} the ${id} control (${JSON.stringify(box)}, the picture ${JSON.stringify(screen)})`;
    check(box.shown, `${where} is not shown`);
    check(!overlaps(box, screen), `${where} covers the picture`);
    check(box.x >= 0 && box.y >= 0 && box.x + box.width <= width && box.y + box.height <= height, `${where} leaves the window`);
    if (portrait) check(box.y >= screen.y + screen.height, `${where} is not below the picture`);
    else check(box.x + box.width <= screen.x || box.x >= screen.x + screen.width, `${where} is not in a side margin`);
  }
  // Each control on its own: no tool over Esc, Enter or the pad, in a
  // narrow margin too (the tools in more rows there).
  const controls = [['pad', await rectOf(page, 'pad')], ['enter', await rectOf(page, 'enter')],
                    ['esc', await rectOf(page, 'esc')],
                    ...await page.$$eval('#tools button', tools => tools.map(tool => {
                      const box = tool.getBoundingClientRect();
                      return [tool.id, {x: box.x, y: box.y, width: box.width, height: box.height}];
                    }))];
  controls.forEach(([id, box], n) => {
    check(box.x >= 0 && box.y >= 0 && box.x + box.width <= width && box.y + box.height <= height,
          `at ${width} x ${height} the ${id} control (${JSON.stringify(box)}) leaves the window`);
    for (const [other, otherBox] of controls.slice(n + 1))
      check(!overlaps(box, otherBox), `at ${width} x ${height} the ${id} control (${JSON.stringify(box)}) ` +
                                      `covers the ${other} control (${JSON.stringify(otherBox)})`);
  });
  const pad = await rectOf(page, 'pad');
  check(pad.width >= 0.2 * Math.min(width, height), `at ${width} x ${height} the pad is ${pad.width} wide`);
  check(Math.abs(screen.width * 3 / 4 - screen.height) <= 1, `at ${width} x ${height} the picture is not 4:3`);
}

// Fingers through the DevTools protocol, each with its own id.
class Fingers extends FrameWatcher {
  async start() {
    this.session = await this.page.createCDPSession();
  }

  // points: [x, y, id] of every finger down after the change.
  async touch(type, points) {
    await this.session.send('Input.dispatchTouchEvent',
                            {type, touchPoints: points.map(([x, y, id]) => ({x, y, id, radiusX: 4, radiusY: 4}))});
  }

  async tap(x, y) {
    await this.touch('touchStart', [[x, y, 1]]);
    await this.touch('touchEnd', []);
  }

  async centreOf(id) {
    const box = await rectOf(this.page, id);
    return [box.x + box.width / 2, box.y + box.height / 2, box.width / 2];
  }

  async padPoint(direction) {
    const [x, y, radius] = await this.centreOf('pad');
    const angle = ANGLES[direction] * Math.PI / 180;
    return [x + 0.7 * radius * Math.cos(angle), y - 0.7 * radius * Math.sin(angle)];
  }

  async tapPad(direction) {
    await this.tap(...await this.padPoint(direction));
  }

  async tapButton(id) {
    const [x, y] = await this.centreOf(id);
    await this.tap(x, y);
  }

  // A tap at a game pixel of the picture.
  async tapPicture(gameX, gameY) {
    const screen = await rectOf(this.page, 'screen');
    await this.tap(screen.x + (gameX + 0.5) * screen.width / WIDTH, screen.y + (gameY + 0.5) * screen.height / HEIGHT);
  }

  // One finger down on the pad and round through the directions.
  async slide(directions) {
    const [first, ...rest] = directions;
    await this.touch('touchStart', [[...await this.padPoint(first), 7]]);
    for (const direction of rest) await this.touch('touchMove', [[...await this.padPoint(direction), 7]]);
    await this.touch('touchEnd', []);
  }

  // Two fingers on the pad at once, each pressing as it comes down.
  async twoFingers(direction) {
    const [x, y] = await this.padPoint(direction);
    await this.touch('touchStart', [[x, y, 1]]);
    await this.touch('touchStart', [[x, y, 1], [x + 3, y + 3, 2]]);
    await this.touch('touchEnd', []);
  }
}

async function noScrollNoZoom(page, what) {
  const [scrolled, scale, action] = await page.evaluate(() => [
    window.scrollX !== 0 || window.scrollY !== 0 || document.scrollingElement.scrollTop !== 0,
    window.visualViewport.scale, getComputedStyle(document.body).touchAction]);
  check(!scrolled, `${what}: the page scrolled`);
  check(scale === 1, `${what}: the page is zoomed to ${scale}`);
  check(action === 'none', `${what}: the page leaves touches to the browser (touch-action ${action})`);
}

async function aMatchByTouch(browser, url, references, errors) {
  const page = await phonePage(browser, url, 390, 844, errors);
  await checkPlaces(page, 390, 844);
  const fingers = new Fingers(page);
  await fingers.start();
  const any = references[0].frames;
  await fingers.expect('the finished intro', any.intro);
  await fingers.tapPicture(160, 100);
  await fingers.expect('the finished title', any.title);
  await fingers.tapPicture(10, 190);
  await fingers.expect('the menu', any.menu, MENU_BALLS);
  await fingers.tapPad('down');
  await fingers.expect('the menu on TWO PLAYERS', any.menu_two_players, MENU_BALLS);
  await fingers.tapButton('enter');
  const {frames} = await fingers.kickOff(references);

  // Nine moves up: two fingers, a tap on the pad, three taps on the pitch
  // straight above the ball, three more on the pad.
  await fingers.twoFingers('up');
  await fingers.tapPad('up');
  for (let n = 0; n < 3; ++n) {
    const view = await page.evaluate(() => turfwickPage.view());
    check(view.screen === 'match', `the game's view in a match is ${JSON.stringify(view)}`);
    await fingers.tapPicture(view.ball_x, 2);
  }
  for (let n = 0; n < 3; ++n) await fingers.tapPad('up');
  await fingers.expect('the goal after nine moves up', frames.goal, MATCH_CLOCK);
  await fingers.slide(['down', 'pgdn', 'right', 'pgup', 'up', 'home', 'left', 'end']);
  await fingers.expect('the slide round the pad, as the keypad\'s eight moves', frames.keypad, MATCH_CLOCK);
  await fingers.tapButton('esc');
  await fingers.expect('the menu after Esc', frames.menu_again, MENU_BALLS);
  await fingers.tapPad('down');
  await fingers.tapPad('down');
  await fingers.expect('the menu on QUIT', frames.quit, MENU_BALLS);
  // The touches are recorded as the keyboard's keys are.
  const recorded = (await page.evaluate(() => UTF8ToString(Module._turfwick_recording()))).split('\n')
    .flatMap(line => (/^at \S+ key /.test(line) ? line.split(' ').slice(3) : []));
  const lastKeys = ['down', 'pgdn', 'right', 'pgup', 'up', 'home', 'left', 'end', 'esc', 'down', 'down'];
  check(JSON.stringify(recorded.slice(-lastKeys.length)) === JSON.stringify(lastKeys),
        `the recording's last keys are ${recorded.slice(-lastKeys.length)}, not the touches'`);
  // A swipe over the page's background scrolls nothing.
  await fingers.touch('touchStart', [[200, 830, 3]]);
  await fingers.touch('touchMove', [[200, 400, 3]]);
  await fingers.touch('touchEnd', []);
  await noScrollNoZoom(page, 'after a match by touch');
  await fingers.tapPicture(160, 100);
  await page.waitForFunction(() => turfwick.ended() !== null, {timeout: SCREEN_TIMEOUT_MS, polling: 100});
  const ended = await page.evaluate(() => turfwick.ended());
  check(ended.status === 0, `QUIT by touch ended the game with status ${ended.status}`);
  await page.close();
}

// Landscape: the controls in the margins; a key hides them and gives the
// picture the whole window, a touch brings them back; the small buttons.
async function landscape(browser, url, errors) {
  const page = await phonePage(browser, url, 844, 390, errors);
  await checkPlaces(page, 844, 390);
  await page.keyboard.press('Shift');
  await page.keyboard.press('ArrowDown');
  check(await page.$eval('#touch', element => element.hidden), 'a key left the touch controls shown');
  const whole = await rectOf(page, 'screen');
  check(Math.round(whole.height) === 390, `without the controls the picture is ${whole.height} high`);
  const fingers = new Fingers(page);
  await fingers.start();
  await fingers.tap(10, 10);
  await checkPlaces(page, 844, 390);
  // The conveniences' own buttons: the card (any tap closes it), the pause,
  // mute and back.
  await fingers.tapButton('tool-help');
  check(!await page.$eval('#card', card => card.hidden), 'the "?" button showed no card');
  await fingers.tap(10, 10);
  check(await page.$eval('#card', card => card.hidden), 'a tap left the card shown');
  for (const [tool, id, mark, still] of [['pause', 'mark', 'PAUSED', true], ['pause', 'mark', '', false],
                                         ['mute', 'level', 'VOLUME 100% MUTED', false], ['mute', 'level', 'VOLUME 100%', false]]) {
    await fingers.tapButton(`tool-${tool}`);
    check(await markText(page, id) === mark, `the ${tool} button marks "${await markText(page, id)}", not "${mark}"`);
    check(await timeStandsStill(page) === still, `after the ${tool} button the game's time ${still ? 'went on' : 'stood still'}`);
  }
  await noScrollNoZoom(page, 'in landscape');
  // Phones whose landscape margins are narrower: each control still its own.
  for (const [width, height] of [[740, 360], [640, 360], [568, 320]]) {
    await page.setViewport({width, height, deviceScaleFactor: 3, isMobile: true, hasTouch: true});
    await page.waitForFunction((w, h) => innerWidth === w && innerHeight === h, {}, width, height);
    await page.evaluate(() => new Promise(done => requestAnimationFrame(() => requestAnimationFrame(done))));
    await checkPlaces(page, width, height);
  }
  await page.close();
}

// The game's time over a while: standing still, or going on.
async function timeStandsStill(page) {
  const before = await page.evaluate(() => turfwick.now());
  await sleep(300);
  return await page.evaluate(() => turfwick.now()) === before;
}

// A mark or card stands over the picture, within it.
async function overThePicture(page, id) {
  const box = await rectOf(page, id), screen = await rectOf(page, 'screen');
  check(box.width > 0 && box.x >= screen.x && box.y >= screen.y && box.x + box.width <= screen.x + screen.width + 1 &&
        box.y + box.height <= screen.y + screen.height + 1,
        `the ${id} (${JSON.stringify(box)}) is not over the picture (${JSON.stringify(screen)})`);
}

// The paused mark's text, or a level change's, while shown.
async function markText(page, id = 'mark') {
  return page.$eval(`#${id}`, element => (element.hidden ? '' : element.textContent));
}

// F12's download, once it has landed in the folder.
async function downloaded(page, folder, what) {
  await page.keyboard.press('F12');
  const until = Date.now() + 10_000;
  for (;;) {
    const files = readdirSync(folder).filter(name => name.endsWith('.png'));
    if (files.length) {
      check(/^turfwick-\d{4}-\d\d-\d\d-\d\d-\d\d-\d\d\.png$/.test(files[0]), `F12's file is named ${files[0]}`);
      const bytes = readFileSync(join(folder, files[0]));
      rmSync(join(folder, files[0]));
      return bytes;
    }
    check(Date.now() < until, `F12 downloaded nothing ${what}`);
    await sleep(100);
  }
}

async function conveniencesAndAGamepad(browser, url, references, work, errors) {
  const downloads = mkdtempSync(join(work, 'downloads-'));
  const session = await browser.target().createCDPSession();
  await session.send('Browser.setDownloadBehavior', {behavior: 'allow', downloadPath: downloads});
  const page = await browser.newPage();
  page.on('pageerror', error => errors.push(error.message));
  await page.evaluateOnNewDocument(() => {
    const pad = {index: 0, id: 'a stub', connected: true, mapping: 'standard', axes: [0, 0, 0, 0],
                 buttons: Array.from({length: 17}, () => ({pressed: false, value: 0}))};
    navigator.getGamepads = () => [pad];
    window.stubPad = pad;
  });
  await page.setViewport({width: 1280, height: 800});
  await page.goto(url);
  const watcher = new FrameWatcher(page);
  const any = references[0].frames;
  await watcher.expect('the finished intro', any.intro);

  // The card, the pause and a hidden page: the time stands still and keys
  // are kept from the game.
  await page.keyboard.press('F1');
  check(!await page.$eval('#card', card => card.hidden), 'F1 showed no card');
  check(/MIT licence/.test(await page.$eval('#card', card => card.textContent)), 'the card has no licence line');
  await overThePicture(page, 'card');
  check(await timeStandsStill(page), 'the game\'s time went on under the keys card');
  await page.keyboard.press('Enter');
  check(await page.$eval('#card', card => card.hidden), 'a key left the card shown');
  await page.keyboard.press('Pause');
  check(await markText(page) === 'PAUSED', `paused, the page marks "${await markText(page)}"`);
  await overThePicture(page, 'mark');
  check(await timeStandsStill(page), 'the game\'s time went on while paused');
  await page.keyboard.press('Enter');
  await page.keyboard.press('Pause');
  check(!await timeStandsStill(page), 'the game\'s time stood still after the pause');
  await setHidden(page, true);
  check(await timeStandsStill(page), 'the game\'s time went on while the page was hidden');
  await setHidden(page, false);
  check(!await timeStandsStill(page), 'the game\'s time stood still once the page showed again');
  await sleep(1000);
  check(await page.evaluate(() => turfwick.state().screen) === 'intro', 'an Enter kept from the game reached it');

  // The sound's level, each change marked.
  for (const [key, mark, level] of [['F7', 'VOLUME 90%', 0.9], ['F8', 'VOLUME 100%', 1], ['F7', 'VOLUME 90%', 0.9],
                                    ['F6', 'VOLUME 90% MUTED', 0]]) {
    await page.keyboard.press(key);
    check(await markText(page, 'level') === mark, `${key} marks "${await markText(page, 'level')}", not "${mark}"`);
    check(await page.evaluate(() => turfwick.level()) === level, `after ${key} the level is not ${level}`);
  }
  await overThePicture(page, 'level');
  await page.keyboard.press('F9');
  check(Buffer.compare(await downloaded(page, downloads, 'at the intro'), any.intro.png) === 0,
        'F12\'s picture of the intro is not the runner\'s snapshot');
  await page.keyboard.press('F11');
  await page.waitForFunction(() => document.fullscreenElement !== null, {timeout: 5000});

  await page.reload();
  await page.waitForFunction(() => window.turfwick && turfwick.ready());
  const kept = await page.evaluate(() => turfwickPage.settings());
  check(JSON.stringify(kept) === JSON.stringify({volume: 90, muted: true, markBall: true, fullscreen: true}),
        `after a reload the settings are ${JSON.stringify(kept)}`);
  check(await page.evaluate(() => turfwick.level()) === 0, 'after a reload the sound is not muted');
  await page.mouse.click(2, 2);
  await page.waitForFunction(() => document.fullscreenElement !== null, {timeout: 5000}).catch(() => {});
  check(await page.evaluate(() => document.fullscreenElement !== null), 'the kept full screen did not come back');
  await page.keyboard.press('F11');

  // A gamepad plugged in: the menu and nine moves up, on the d-pad and the
  // stick. The keyboard was used, so the page listens for gamepads only
  // once it is shown anew.
  await setHidden(page, true);
  await setHidden(page, false);
  await page.evaluate(() => window.dispatchEvent(new Event('gamepadconnected')));
  const frames = () => page.evaluate(() => new Promise(done => requestAnimationFrame(() => requestAnimationFrame(done))));
  const hold = async (buttons, axes) => {
    await page.evaluate((buttons, axes) => {
      stubPad.buttons.forEach((button, index) => {
        button.pressed = buttons.includes(index);
        button.value = button.pressed ? 1 : 0;
      });
      stubPad.axes = axes;
    }, buttons, axes);
    await frames();
  };
  const push = async (buttons, axes = [0, 0, 0, 0]) => {
    await hold(buttons, axes);
    await hold([], [0, 0, 0, 0]);
  };
  await watcher.expect('the finished intro again', any.intro);
  await push([0]);  // south
  await watcher.expect('the finished title', any.title);
  await push([9]);  // Start
  await watcher.expect('the menu', any.menu, MENU_BALLS);
  await push([13]);  // d-pad down
  await watcher.expect('the menu on TWO PLAYERS', any.menu_two_players, MENU_BALLS);
  await push([0]);
  const reference = (await watcher.kickOff(references)).frames;
  for (let n = 0; n < 5; ++n) await push([12]);  // d-pad up
  for (let n = 0; n < 4; ++n) await push([], [0.05, -0.9, 0, 0]);  // the stick up and back
  await watcher.expect('the goal after nine moves up', reference.goal, MATCH_CLOCK);
  const ring = await page.$eval('#ring', canvas =>
    canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data.some((v, i) => i % 4 === 3 && v > 0));
  check(ring, 'F9 kept on, no ring around the ball');
  await watcher.expect('the goal, its pixels the game\'s under the ring', reference.goal, MATCH_CLOCK);
  await page.close();
  await session.detach();
}

async function main() {
  const [headless, webFolder] = process.argv.slice(2).map(path => resolve(path));
  const work = mkdtempSync(join(tmpdir(), 'turfwick-touch-'));
  const browser = await puppeteer.launch({
    executablePath: '/usr/bin/chromium',
    args: ['--no-sandbox', '--autoplay-policy=no-user-gesture-required'],
  });
  const errors = [];
  try {
    check(existsSync(join(webFolder, 'index.html')), `no page in ${webFolder}`);
    const references = referencesForBothSides(headless, work);
    const url = pathToFileURL(join(webFolder, 'index.html')).href;
    console.log('a match by touch at 390 x 844');
    await aMatchByTouch(browser, url, references, errors);
    console.log('landscape, 844 x 390');
    await landscape(browser, url, errors);
    console.log('the conveniences and a gamepad');
    await conveniencesAndAGamepad(browser, url, references, work, errors);
    check(errors.length === 0, `the page reported errors: ${errors}`);
    console.log('touch test: passed');
  } finally {
    await browser.close();
    rmSync(work, {recursive: true, force: true});
  }
}

main().catch(error => {
  console.error(error instanceof Failure ? `touch test: FAILED: ${error.message}` : error);
  process.exit(1);
});
