// Network play on the web page, in Debian's Chromium (headless), against a
// turfwick-server on 127.0.0.1:
//
//   - a page hosts a room (#host=), shows the invite link, and a second page
//     joins with it; a recorder watching the room keeps the server's stream.
//     The second page's local digest is made to differ at tick 36 (the test
//     hook ?desync-at=): it says so once, reloads into its seat from the
//     fragment and plays the stream again. Both play into a two-player
//     match, each pressing keys (the wrong seat's too); a watcher page joins
//     mid-match; the second page hidden meanwhile follows the room on and
//     pauses nobody; its Pause stops the room for everyone. The three pages
//     then show one picture, the runner's replay of the recorder's stream at
//     that tick, and the watcher's recording is the stream. Pause again goes
//     on, the second page's gamepad Esc takes the room to the menu, and QUIT
//     ends every page with a line.
//   - a page joins a desktop host: `turfwick --host` in its own Xvfb
//     (tests/scripts/window_network_host.py, keys through XTest) as seat 1,
//     the page as seat 2, into a two-player match with moves from both; the
//     host's Pause stands the room, and the page and the window's F12
//     screenshot are the runner's replay of the stream at that tick. The
//     page's Pause goes on, its Esc leaves the match, the host's QUIT ends
//     both; the window's end screen and state are the runner's replay of its
//     recording, the page's game ends in the same state, and both kept the
//     same keys at the same ticks.
//   - servers speaking by a script: a stream that breaks ends the page with
//     one line, status 1; a connection lost is retried with the seat's token
//     (a card says so meanwhile), also past a refusal of its first message
//     come late, and the other player gone ends the session;
//     a watcher's keys and Pause never leave the page, nor a player's keys
//     while the server is silent (its Pause does), and the server's stop
//     ends it; a digest that differs reloads the page into its seat, and
//     one that differs again no further on ends it, each report kept; a
//     refusal, the room's QUIT and its close, or a link that cannot be read
//     end the page without a retry.
//   - the page's life around a session: a held key's auto-repeat never
//     reaches the room, a recording dropped on a seated page does not take
//     it out of its seat, a link opened in the same tab is followed, and a
//     recording saved while the page is behind the stream stops where it
//     stands and plays in the runner.
//   - phones in a room, the page served over plain http (no Clipboard
//     API): the waiting card inside the picture at four sizes, Copy copying
//     the link all the same and, where the browser copies nothing, saying so
//     with the link selected to copy by hand; a match by touch between two
//     phones with a third watching, the joining phone locked and woken (back
//     in its seat, in step), its pause control standing the room for
//     everyone (each phone the runner's replay under its card), its own
//     controls staying on it, a reload taking its seat back, QUIT by touch.
//   - on a phone: touches from seat 2 (a tap on the picture, the card's
//     words over it too, the pad, Enter, Esc, the pause control) reach the
//     room as the keyboard's keys do and the page's own controls stay on
//     the phone; a watcher's touches leave nothing and the card says why; a
//     pause tapped before the game runs holds no key once it does. A card
//     with a long address (a seat's link) wraps inside the picture, over
//     none of the touch controls, upright and turned.
//   - a page served over https given a ws:// address ends with a line that
//     says why; given wss:// through a TLS proxy in front of a
//     turfwick-server (a byte forwarder of the test's own, as a proxy
//     passes the upgrade on), it hosts a room whose invite link seats a
//     second https page.
//
//   node net_page_test.mjs TURFWICK-HEADLESS TURFWICK-SERVER BUILD-WEB-FOLDER
//
// (the window program, turfwick, is taken from beside TURFWICK-SERVER).
import {spawn, spawnSync} from 'node:child_process';
import {mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync} from 'node:fs';
import {createServer as createHttpsServer} from 'node:https';
import {connect as connectTcp} from 'node:net';
import {createServer as createTlsServer} from 'node:tls';
import {tmpdir} from 'node:os';
import {basename, dirname, extname, join, resolve} from 'node:path';
import {createInterface} from 'node:readline';
import {fileURLToPath, pathToFileURL} from 'node:url';
import puppeteer from 'puppeteer-core';
import WebSocket, {WebSocketServer} from 'ws';

import {readIndexedPng} from './indexed_png.mjs';
import {setHidden} from './runner_reference.mjs';
import {startServer as startStaticServer} from './static_server.mjs';

const WAIT_MS = 30_000;
// Another machine's name for 127.0.0.1 (the browser's resolver rules): a
// page served by it over http is no secure context.
const PHONE = 'phone.test';
const POLL_MS = 50;
const DESYNC_AT = 36;

class Failure extends Error {}
function check(condition, message) {
  if (!condition) throw new Failure(message);
}
const sleep = ms => new Promise(done => setTimeout(done, ms));

async function until(what, test, ms = WAIT_MS) {
  const end = Date.now() + ms;
  for (;;) {
    const value = await Promise.resolve().then(test).catch(error => {
      // A page reloading has no document to ask for a moment.
      if (/Execution context was destroyed|Cannot find context/.test(error.message)) return null;
      throw error;
    });
    if (value) return value;
    check(Date.now() < end, `timed out waiting for ${what}`);
    await sleep(POLL_MS);
  }
}

// turfwick-server on a free port of 127.0.0.1: its process and port.
async function startServer(program) {
  const child = spawn(program, ['--bind', '127.0.0.1', '--port', '0'], {stdio: ['ignore', 'pipe', 'inherit']});
  let out = '';
  child.stdout.on('data', data => { out += data; });
  const port = await until('the server to listen', () => {
    const found = /listening on ws:\/\/127\.0\.0\.1:([0-9]+)/.exec(out);
    check(child.exitCode === null, `the server ended with status ${child.exitCode}`);
    return found && Number(found[1]);
  }, 10_000);
  return {child, port};
}

// A client that watches a room and keeps every line it is sent.
function recorder(port, room) {
  const lines = [];
  const socket = new WebSocket(`ws://127.0.0.1:${port}/`);
  socket.on('open', () => socket.send(`watch ${room}`));
  socket.on('message', data => lines.push(String(data)));
  return {lines, close: () => socket.close()};
}

class NetPage {
  constructor(page, name) {
    this.page = page;
    this.name = name;
    this.console = [];
    page.on('console', message => this.console.push(message.text()));
    page.on('pageerror', error => this.console.push(`page error: ${error.message}`));
  }

  static async open(browser, url, name) {
    const net = new NetPage(await browser.newPage(), name);
    await net.page.goto(url);
    return net;
  }

  ticks() { return this.page.evaluate(() => (window.turfwick ? turfwick.ticks() : -1)); }
  seat() { return this.page.evaluate(() => (window.turfwick ? turfwick.netSeat() : -1)); }
  card() { return this.page.evaluate(() => document.getElementById('net-card')?.hidden ? '' : document.getElementById('net-card')?.innerText ?? ''); }
  screen() { return this.page.evaluate(() => turfwick.state().screen); }
  ended() { return this.page.evaluate(() => (window.turfwick ? turfwick.ended() : null)); }
  endingLine() { return this.page.evaluate(() => document.getElementById('ending').textContent); }

  async frame() {
    const [indices, palette] = await this.page.evaluate(() => [turfwick.screenIndices(), turfwick.palette()]);
    return {indices: Buffer.from(indices, 'base64'), palette};
  }

  async untilTick(tick) {
    await until(`${this.name} to reach tick ${tick}`, async () => (await this.ticks()) >= tick);
  }

  async press(...keys) {
    for (const key of keys) await this.page.keyboard.press(key);
  }

  // A page on a phone (touch, device scale 3), its controls shown.
  static async phone(browser, url, name, width, height) {
    const net = new NetPage(await browser.newPage(), name);
    await net.page.setViewport({width, height, deviceScaleFactor: 3, isMobile: true, hasTouch: true});
    await net.page.goto(url);
    return net;
  }

  // The phone turned (or another phone's size), once the page has laid itself out again.
  async turn(width, height) {
    await this.page.setViewport({width, height, deviceScaleFactor: 3, isMobile: true, hasTouch: true});
    await this.page.waitForFunction((w, h) => innerWidth === w && innerHeight === h, {}, width, height);
    await this.page.evaluate(() => new Promise(done => requestAnimationFrame(() => requestAnimationFrame(done))));
  }

  async centreOf(selector) {
    return this.page.$eval(selector, element => {
      const box = element.getBoundingClientRect();
      return [box.x + box.width / 2, box.y + box.height / 2, box.width / 2];
    });
  }

  // A finger on the phone in hand: a tab behind another takes no touches.
  async touch(x, y) {
    await this.page.bringToFront();
    await this.page.touchscreen.tap(x, y);
  }

  async tap(selector) {
    const [x, y] = await this.centreOf(selector);
    await this.touch(x, y);
  }

  // On the pad, toward `direction` (degrees counter-clockwise from the right).
  async tapPad(degrees) {
    const [x, y, radius] = await this.centreOf('#pad');
    await this.touch(x + 0.7 * radius * Math.cos(degrees * Math.PI / 180), y - 0.7 * radius * Math.sin(degrees * Math.PI / 180));
  }

  // At a game pixel of the picture.
  async tapPicture(gameX, gameY) {
    const box = await this.page.$eval('#screen', element => element.getBoundingClientRect().toJSON());
    await this.touch(box.x + (gameX + 0.5) * box.width / 320, box.y + (gameY + 0.5) * box.height / 200);
  }

  // What is wrong with the card as a person on a phone sees it, or nothing:
  // it stands inside the picture, over none of the touch controls, each of
  // its lines whole and readable.
  cardPlace() {
    return this.page.evaluate(() => {
      const card = document.getElementById('net-card');
      if (card.hidden) return 'no card is shown';
      const box = element => element.getBoundingClientRect();
      const meets = (a, b) => a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
      const shown = box(card), picture = box(document.getElementById('screen'));
      const at = `the card ${JSON.stringify(shown)} (the picture ${JSON.stringify(picture)})`;
      if (shown.left < picture.left - 1 || shown.right > picture.right + 1 || shown.top < picture.top - 1 ||
          shown.bottom > picture.bottom + 1) return `${at} is not inside the picture`;
      const controls = document.getElementById('touch').hidden ? [] : [...document.querySelectorAll('#pad, #enter, #esc, #tools button')];
      const covered = controls.find(control => meets(shown, box(control)));
      if (covered) return `${at} covers the ${covered.id} control`;
      const cut = [...card.querySelectorAll('div, button')].find(part =>
        part.offsetParent !== null && part.scrollWidth > part.clientWidth + 1);
      if (cut) return `${at}: "${cut.textContent}" is wider than the card`;
      const size = parseFloat(getComputedStyle(card).fontSize);
      return size >= 12 ? '' : `${at}: its letters are ${size} px`;
    });
  }
}

// The pixels where two frames differ, or nothing.
function differences(frame, expected) {
  if (frame.palette.some((value, i) => value !== expected.palette[i])) return 'the palette differs';
  let count = 0, first = -1;
  for (let i = 0; i < expected.indices.length; ++i) {
    if (frame.indices[i] !== expected.indices[i]) {
      if (first < 0) first = i;
      ++count;
    }
  }
  return count === 0 ? null : `${count} pixels differ, the first at (${first % 320}, ${Math.floor(first / 320)})`;
}

// The runner's replay of a stream: the screen once tick `tick` has been
// played whole, as the runner sees it when tick + 1 is reached.
function replay(headless, work, stream, tick) {
  const script = stream.join('\n') + `\nat ${tick + 1} snapshot end.png\nat ${tick + 1} palette end.txt\nat ${tick + 1} stop\n`;
  writeFileSync(join(work, 'stream.txt'), script);
  const run = spawnSync(headless, ['stream.txt'], {cwd: work, timeout: 60_000, stdio: 'inherit'});
  check(run.status === 0, `the runner ended with status ${run.status} replaying the stream`);
  const palette = readFileSync(join(work, 'end.txt'), 'latin1').trim().split('\n')
    .flatMap(line => line.trim().split(/\s+/).slice(1).map(Number));
  const png = readIndexedPng(join(work, 'end.png'));
  return {indices: png.indices, colours: png.colours, palette};
}

async function twoPlayersAndAWatcher(browser, headless, serverProgram, pageUrl, work) {
  const server = await startServer(serverProgram);
  let watching = null;
  try {
    const host = await NetPage.open(browser, `${pageUrl}#host=127.0.0.1:${server.port}`, 'the host page');
    await until('the host page to take seat 1', async () => (await host.seat()) === 1);
    const invite = await until('the invite link', () => host.page.evaluate(() => document.getElementById('net-invite').value));
    check((await host.card()).includes('Waiting for the other player'), `the host's card: ${await host.card()}`);
    const hostFragment = await host.page.evaluate(() => location.hash);
    const link = /^(.*)#join=(127\.0\.0\.1:[0-9]+\/([0-9A-Z]{5}-[0-9A-Z]{5}))$/.exec(invite);
    check(link && link[1] === pageUrl, `the invite link ${invite}`);
    check(new RegExp(`^#join=${link[2]}/[0-9A-Z]{26}$`).test(hostFragment), `the host page's fragment ${hostFragment}`);
    const room = link[3];
    watching = recorder(server.port, room);
    // Copying the link leaves the keys with the game.
    await host.page.click('#net-card button');
    check(await host.page.evaluate(() => !document.getElementById('net-card').contains(document.activeElement)),
          'the card keeps the focus after Copy');

    const [before, after] = invite.split('#');
    const guest = await NetPage.open(browser, `${before}?desync-at=${DESYNC_AT}#${after}`, 'the joining page');
    await until('the joining page to take seat 2', async () => (await guest.seat()) === 2);
    await until('the host to see the other player join', async () => !(await host.card()).includes('Waiting'));
    // The out-of-step page reloads into its seat, without the hook.
    await until('the joining page to come back in step', async () =>
      !(await guest.page.url()).includes('desync-at') && (await guest.seat()) === 2 && (await guest.ticks()) > DESYNC_AT);
    const outOfStep = guest.console.filter(text => text.includes('out of step'));
    check(outOfStep.length === 1, `the joining page said ${outOfStep.length} times that it was out of step`);
    check(/^#join=.*\/[0-9A-Z]{26}$/.test(await guest.page.evaluate(() => location.hash)), 'the joining page\'s fragment has no token');
    const report = await guest.page.evaluate(() => sessionStorage.getItem('turfwick-desync-report') || '');
    check(report.startsWith(`# out of step with the room at tick ${DESYNC_AT} `) && report.includes('\nstart '),
          `the desync report kept: ${report.slice(0, 80)}`);
    // Beside it the page's own: the same keys at the same ticks, and its own
    // digest where the room's differed.
    const local = await guest.page.evaluate(() => sessionStorage.getItem('turfwick-desync-local') || '');
    const [head] = report.split('\n');
    const localDigest = /\(local digest ([0-9a-f]{16}),/.exec(head);
    check(localDigest && local.startsWith(`${head}\nstart `) && local.includes(`\n# digest ${DESYNC_AT} ${localDigest[1]}\n`),
          `the page's own recording kept: ${local.slice(0, 160)}`);
    const keysTo = (text, tick) => text.split('\n').map(line => /^at ([0-9]+) key (.*)$/.exec(line)).filter(found => found)
      .flatMap(([, at, keys]) => (Number(at) <= tick ? keys.split(' ').map(key => `${at} ${key}`) : []));
    check(JSON.stringify(keysTo(local, DESYNC_AT)) === JSON.stringify(keysTo(report, DESYNC_AT)),
          `the page's own keys ${keysTo(local, DESYNC_AT)} against the stream's ${keysTo(report, DESYNC_AT)}`);

    // The intro, the title, two players, and a match with keys from both seats.
    await host.untilTick(100);
    await guest.press('Enter');  // not the first seat's: dropped
    await until('the host page\'s menu', async () => {
      if (await host.screen() === 'menu') return true;
      await host.press('Enter');
      await sleep(1000);
      return false;
    }, 60_000);
    await host.press('ArrowDown');
    await sleep(300);
    await host.press('Enter');
    await until('the match', async () => (await host.screen()) === 'match');
    for (let move = 0; move < 6; ++move) {
      await host.press('ArrowUp');
      await guest.press('ArrowUp');
      await sleep(150);
    }
    const watcher = await NetPage.open(browser, pageUrl + `#watch=127.0.0.1:${server.port}/${room}`, 'the watcher page');
    await until('the watcher page to watch', async () => (await watcher.seat()) === 0);
    await watcher.press('Escape', 'ArrowLeft');  // a watcher's keys go nowhere
    // A hidden page neither pauses the room nor stops following it.
    check((await guest.page.evaluate(() => turfwickPage.view())).screen === 'match', 'the guest\'s view is not the match');
    await setHidden(guest.page, true);
    for (let move = 0; move < 4; ++move) {
      await guest.press('ArrowRight');
      await host.press('ArrowLeft');
      await sleep(150);
    }
    const hiddenAt = await guest.ticks();
    await until('the hidden page to follow the room on', async () => (await guest.ticks()) > hiddenAt + 5);
    check(!(await host.card()).includes('Paused'), 'a hidden page paused the room');
    await setHidden(guest.page, false);
    await guest.press('Pause');
    await until('the host to show the pause', async () => (await host.card()).includes('Paused by player 2'));

    // The room stands: every page stops at the last known tick.
    const pages = [host, guest, watcher];
    const known = () => Number(watching.lines.filter(line => line.startsWith('# known ')).at(-1).split(' ')[2]);
    let stood = -1;
    await until('every page to stop at the last known tick', async () => {
      const ticks = await Promise.all(pages.map(page => page.ticks()));
      const now = known();
      const still = ticks.every(tick => tick === now) && now === stood;
      stood = now;
      return still;
    });
    const expected = replay(headless, work, watching.lines.filter(line => !line.startsWith('# watcher')), stood);
    for (const page of pages) {
      const wrong = differences(await page.frame(), expected);
      check(!wrong, `${page.name} at tick ${stood} is not the runner's replay of the stream: ${wrong}`);
    }

    // The watcher's recording of the session is the room's stream.
    const played = lines => lines.filter(line => !line.startsWith('#') && line !== '');
    const kept = (await watcher.page.evaluate(() => Module.UTF8ToString(Module._turfwick_recording()))).split('\n');
    check(JSON.stringify(played(kept)) === JSON.stringify([...played(watching.lines), `at ${stood + 1} stop`]),
          `the watcher's recording is not the room's stream: ${JSON.stringify(played(kept).slice(-3))}`);

    // Going on, then QUIT from the menu ends the session for everyone.
    await host.press('Pause');
    await until('the pause to end', async () => !(await watcher.card()).includes('Paused'));
    // The guest's gamepad's Esc goes to the room, which takes it from either seat.
    await guest.page.evaluate(() => turfwickPage.press('Escape', 'gamepad'));
    await until('the menu again', async () => (await host.screen()) === 'menu');
    await host.press('ArrowDown', 'ArrowDown');
    await sleep(300);
    await host.press('Enter');
    for (const page of pages) {
      const ended = await until(`${page.name} to end`, () => page.ended());
      check(ended.status === 0, `${page.name} ended with status ${ended.status}`);
      const line = await page.endingLine();
      check(line === 'The session has ended: QUIT in the menu.', `${page.name}'s ending line: ${line}`);
    }
    check(watching.lines.includes('# end quit'), 'the room did not end with QUIT');
    for (const page of [host, watcher])
      check(!page.console.some(text => text.includes('out of step')), `${page.name} was out of step`);
    for (const page of pages) await page.page.close();
  } finally {
    if (watching) watching.close();
    server.child.kill('SIGTERM');
  }
}

// A hosting window under Xvfb (tests/scripts/window_network_host.py), asked
// one line at a time.
const SCRIPTS = join(dirname(fileURLToPath(import.meta.url)), '..', 'scripts');
class HostWindow {
  constructor(windowProgram, folder) {
    this.child = spawn('sh', [join(SCRIPTS, 'debian-python'), join(SCRIPTS, 'window_network_host.py'), windowProgram, folder],
                       {stdio: ['pipe', 'pipe', 'inherit']});
    this.waiting = [];
    createInterface({input: this.child.stdout}).on('line', line => this.waiting.shift()?.(line));
    this.exited = new Promise(done => this.child.on('exit', done));
  }

  async ask(line, ms = WAIT_MS) {
    const answer = new Promise(done => this.waiting.push(done));
    this.child.stdin.write(line + '\n');
    const got = await Promise.race([answer, sleep(ms).then(() => null), this.exited.then(() => null)]);
    check(got !== null, `the hosting window did not answer ${line}`);
    check(!got.startsWith('error:'), `the hosting window, asked ${line}: ${got}`);
    return got;
  }

  async close() {
    this.child.stdin.end();
    if (await Promise.race([this.exited.then(() => true), sleep(20_000).then(() => false)])) return;
    this.child.kill('SIGTERM');
    await this.exited;
  }
}

// Moves pressed on a page at random moments for a while, the same on every run.
async function pageMoves(page, seed, ms) {
  const keys = ['ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight', 'Home', 'End', 'PageUp', 'PageDown'];
  let state = seed;
  const dice = () => (state = (state * 1103515245 + 12345) % 2147483648) / 2147483648;
  for (const end = Date.now() + ms; Date.now() < end;) {
    const burst = dice() < 0.1 ? 5 + Math.floor(dice() * 8) : 1;
    for (let i = 0; i < burst; ++i) await page.press(keys[Math.floor(dice() * keys.length)]);
    await sleep(dice() * 300);
  }
}

// Each screen of the intro and the title ended by the first seat's Enter.
async function toTheMenu(host, page) {
  for (let screen = await page.screen(); screen !== 'menu'; screen = await page.screen()) {
    await host.ask('press Return');
    await until(`the page to leave the ${screen}`, async () => (await page.screen()) !== screen, 15_000).catch(() => null);
  }
}

// The keys of a recording, without where it stopped.
const keysOf = lines => lines.filter(line => line.startsWith('at ') && !line.endsWith(' stop'));

async function aPageJoiningADesktopHost(browser, headless, windowProgram, pageUrl, work) {
  const folder = join(work, 'desktop');
  mkdirSync(folder);
  const host = new HostWindow(windowProgram, folder);
  let watching = null;
  try {
    const address = await host.ask('address');
    const found = /^127\.0\.0\.1:([0-9]+)\/([0-9A-Z]{5}-[0-9A-Z]{5})$/.exec(address);
    check(found, `the host's address ${address}`);
    watching = recorder(Number(found[1]), found[2]);
    const guest = await NetPage.open(browser, `${pageUrl}#join=${address}`, 'the joining page');
    await until('the page to take seat 2', async () => (await guest.seat()) === 2);
    await guest.press('Enter');  // not the first seat's: dropped
    await toTheMenu(host, guest);
    await host.ask('press Down Return');  // TWO PLAYERS
    await until('the match', async () => (await guest.screen()) === 'match');
    for (let move = 0; move < 4; ++move) {
      await host.ask('press Up');
      await guest.press('ArrowUp');
      await sleep(150);
    }
    await Promise.all([host.ask('moves 4'), pageMoves(guest, 7, 4000)]);

    // The host's Pause stands the room: the page and the window stop at the
    // last known tick, where both show the runner's replay of the stream.
    await host.ask('press Pause');
    await until('the page to show the pause', async () => (await guest.card()).includes('Paused by player 1'));
    const known = () => Number(watching.lines.filter(line => line.startsWith('# known ')).at(-1).split(' ')[2]);
    let stood = -1;
    await until('the page to stop at the last known tick', async () => {
      const [tick, now] = [await guest.ticks(), known()];
      const still = tick === now && now === stood;
      stood = now;
      return still;
    });
    const expected = replay(headless, work, watching.lines.filter(line => !line.startsWith('# watcher')), stood);
    const wrong = differences(await guest.frame(), expected);
    check(!wrong, `the page at tick ${stood} is not the runner's replay of the stream: ${wrong}`);
    const shot = readIndexedPng(await host.ask('screenshot'));
    const wrongInWindow = differences({indices: shot.indices, palette: expected.palette}, expected);
    check(!wrongInWindow, `the host window at tick ${stood} is not the runner's replay of the stream: ${wrongInWindow}`);
    check(shot.colours.equals(expected.colours), 'the host window\'s screenshot has another palette than the runner\'s');

    // Either seat goes on; the page's Esc leaves the match, the host's QUIT ends both.
    await guest.press('Pause');
    await until('the pause to end', async () => !(await guest.card()).includes('Paused'));
    await pageMoves(guest, 8, 1000);
    await guest.press('Escape');
    await until('the menu again', async () => (await guest.screen()) === 'menu');
    await host.ask('press Down Down Return');  // QUIT
    const ended = await until('the page to end', () => guest.ended());
    check(ended.status === 0, `the page ended with status ${ended.status}`);
    const line = await guest.endingLine();
    check(line === 'The session has ended: QUIT in the menu.', `the page's ending line: ${line}`);
    const [status, recording, endScreen, endState] = (await host.ask('end 30')).split(' ');
    const said = JSON.parse(await host.ask('output'));
    check(status === '0', `the hosting window ended with status ${status}: ${said}`);
    check(said.includes('the session is over: QUIT in the menu'), `the hosting window said: ${said}`);
    for (const [name, text] of [['the page', guest.console.join('\n')], ['the hosting window', said]])
      check(!text.includes('out of step'), `${name} was out of step`);

    // The page's game ends as the window's, and the runner's replay of the
    // window's recording ends on it too.
    const run = spawnSync(headless, ['--end-screen', 'replay.screen', '--end-state', 'replay.json', recording],
                          {cwd: work, timeout: 60_000, stdio: 'inherit'});
    check(run.status === 0, `the runner ended with status ${run.status} replaying the host's recording`);
    check(readFileSync(join(work, 'replay.screen')).equals(readFileSync(endScreen)),
          'the host window\'s end screen is not the runner\'s replay of its recording');
    check(readFileSync(join(work, 'replay.json')).equals(readFileSync(endState)),
          'the host window\'s end state is not the runner\'s replay of its recording');
    const pageState = JSON.stringify(await guest.page.evaluate(() => turfwick.state()));
    check(pageState === JSON.stringify(JSON.parse(readFileSync(endState, 'latin1'))),
          `the page's last state (at tick ${await guest.ticks()}) is not the host window's (the room's last lines: ` +
          `${JSON.stringify(watching.lines.slice(-4))})`);
    const kept = (await guest.page.evaluate(() => Module.UTF8ToString(Module._turfwick_recording()))).split('\n');
    check(JSON.stringify(keysOf(kept)) === JSON.stringify(keysOf(readFileSync(recording, 'latin1').split('\n'))),
          'the page\'s recording and the host window\'s hold different keys');
    check(keysOf(kept).length > 10, `only ${keysOf(kept).length} keys reached the game`);
    await guest.page.close();
  } finally {
    if (watching) watching.close();
    await host.close();
  }
}

// Servers that speak the protocol by a script, one connection after another:
// what each sends, and how the page must end.
const ROOM = 'ABCDE-FGHJK', TOKEN = 'ABCDEFGHJKMNPQRSTVWXYZ0123';
const SCRIPTED_SERVERS = [
  {name: 'a malformed stream',
   // Sent once the page waits at the last known tick.
   connections: [{lines: [`# seat 2 ${ROOM} ${TOKEN}`, 'start 12:00:00+0', '# known 20'], then: ['at 30 kick enter']}],
   status: 1, ending: /^The session ended: the server sent a malformed line \(.+\)\.$/},
  {name: 'a lost connection taken back, then the other player gone',
   connections: [{lines: [`# seat 2 ${ROOM} ${TOKEN}`, 'start 12:00:00+0', '# known 20'], close: true},
                 {first: `join ${ROOM} ${TOKEN}`,
                  lines: [`# seat 2 ${ROOM} ${TOKEN}`, 'start 12:00:00+0', '# known 40', '# peer 1 left'],
                  then: ['# end gone 1']}],
   cards: [/connection to the server was lost/, /The other player's connection was lost/],
   status: 1, ending: /^The session has ended: the other player did not come back within a minute\.$/},
  {name: 'a return refused for its first message come late, tried again',
   // A link slow for a moment is no seat gone: the next try takes it back.
   connections: [{lines: [`# seat 2 ${ROOM} ${TOKEN}`, 'start 12:00:00+0', '# known 20'], close: true},
                 {first: `join ${ROOM} ${TOKEN}`, lines: ['# refused no first message in time'], thenAfterMs: 0,
                  close: [1008, 'no first message in time']},
                 {first: `join ${ROOM} ${TOKEN}`,
                  lines: [`# seat 2 ${ROOM} ${TOKEN}`, 'start 12:00:00+0', '# known 40'], then: ['# end gone 1']}],
   status: 1, ending: /^The session has ended: the other player did not come back within a minute\.$/},
  {name: 'keys kept on the page while the server is silent, then the server stopped',
   // As at a link that stands: sent, they would all reach the server at once when it came back.
   connections: [{lines: [`# seat 2 ${ROOM} ${TOKEN}`, 'start 12:00:00+0', '# known 20'], then: ['# end server'],
                  thenAfterMs: 6000}],
   pressAfterMs: 2500, press: ['Enter', 'Escape', 'ArrowUp', 'Pause'], received: [`join ${ROOM}`, 'pause'],
   status: 1, ending: /^The session has ended: the server stopped\.$/},
  {name: 'a watcher\'s keys kept on the page, then the server stopped', link: 'watch',
   connections: [{lines: [`# watcher ${ROOM}`, 'start 12:00:00+0', '# known 40'], then: ['# end server'], thenAfterMs: 3000}],
   press: ['Enter', 'Escape', 'ArrowUp', 'Pause'], received: [`watch ${ROOM}`],
   status: 1, ending: /^The session has ended: the server stopped\.$/},
  {name: 'out of step with the room: the page plays its stream again, in its seat',
   connections: [{lines: [`# seat 2 ${ROOM} ${TOKEN}`, 'start 12:00:00+0', '# digest 18 0123456789abcdef', '# known 40']},
                 {first: `join ${ROOM} ${TOKEN}`, lines: [`# seat 2 ${ROOM} ${TOKEN}`, 'start 12:00:00+0', '# known 40'],
                  then: ['# end server']}],
   status: 1, ending: /^The session has ended: the server stopped\.$/},
  {name: 'out of step again, no further on: the page plays the stream again once, then ends',
   connections: [{lines: [`# seat 2 ${ROOM} ${TOKEN}`, 'start 12:00:00+0', '# digest 18 0123456789abcdef', '# known 40']},
                 {first: `join ${ROOM} ${TOKEN}`,
                  lines: [`# seat 2 ${ROOM} ${TOKEN}`, 'start 12:00:00+0', '# digest 18 0123456789abcdef', '# known 40']}],
   kept: ['report', 'local', 'report-2', 'local-2'].map(name => `turfwick-desync-${name}`),
   status: 1, ending: /^The session ended: out of step with the room again at tick 18\.$/},
  {name: 'the seat taken back with its link elsewhere',
   connections: [{lines: [`# seat 2 ${ROOM} ${TOKEN}`, 'start 12:00:00+0', '# known 20'],
                  then: ['# refused the seat was taken back with its link'],
                  close: [1008, 'the seat was taken back with its link']}],
   status: 1, ending: /^The server refused: the seat was taken back with its link\.$/},
  {name: 'the room\'s QUIT, then its close',
   // The close comes while the page still plays the last ticks.
   connections: [{lines: [`# seat 2 ${ROOM} ${TOKEN}`, 'start 12:00:00+0', '# known 20'],
                  then: ['# known 40', '# end quit'], close: [1000, 'the room ended']}],
   cardsNever: [/connection to the server was lost/],
   status: 0, ending: /^The session has ended: QUIT in the menu\.$/},
  {name: 'a link whose address cannot be read', room: `${ROOM}%zz`, connections: [],
   status: 1, ending: /cannot be read/},
];

async function scriptedServer(browser, pageUrl,
                              {link = 'join', room = ROOM, connections, press = [], pressAfterMs = 0, received, cards = [], cardsNever = [], kept = [],
                               status, ending}) {
  const server = new WebSocketServer({host: '127.0.0.1', port: 0});
  await new Promise(done => server.on('listening', done));
  const firsts = [], messages = [];
  let next = 0;
  server.on('connection', socket => {
    const script = connections[Math.min(next++, connections.length - 1)];
    socket.on('message', data => messages.push(String(data)));
    socket.once('message', async data => {
      firsts.push(String(data));
      for (const line of script.lines) socket.send(line);
      await sleep(script.thenAfterMs ?? 1000);
      for (const line of script.then || []) socket.send(line);
      if (script.close) socket.close(...(script.close === true ? [1001] : script.close));
    });
  });
  try {
    const net = new NetPage(await browser.newPage(), 'the page');
    // Every card the page shows, as it shows it.
    await net.page.evaluateOnNewDocument(() => {
      window.cardsSeen = [];
      addEventListener('DOMContentLoaded', () => {
        const card = document.getElementById('net-card');
        new MutationObserver(() => { if (!card.hidden) cardsSeen.push(card.innerText); })
          .observe(card, {subtree: true, childList: true, attributes: true, characterData: true});
      });
    });
    await net.page.goto(`${pageUrl}#${link}=127.0.0.1:${server.address().port}/${room}`);
    if (press.length) {
      await until('the page to take its place', async () => (await net.ticks()) >= 10);
      await sleep(pressAfterMs);
      await net.press(...press);
    }
    const ended = await until('the page to end', () => net.ended());
    check(ended.status === status, `the page ended with status ${ended.status}`);
    const line = await net.endingLine();
    check(ending.test(line), `the ending line: ${line}`);
    check(await net.card() === '', 'a card is still shown');
    const seen = await net.page.evaluate(() => cardsSeen);
    for (const card of cards) check(seen.some(text => card.test(text)), `no card ${card} among ${JSON.stringify(seen)}`);
    for (const card of cardsNever) check(!seen.some(text => card.test(text)), `a card ${card} among ${JSON.stringify(seen)}`);
    await sleep(1000);  // a retry would come within this
    check(firsts.length === connections.length, `the page connected ${firsts.length} times`);
    connections.forEach((connection, i) =>
      check(!connection.first || firsts[i] === connection.first, `connection ${i + 1} began with ${firsts[i]}`));
    if (received) check(JSON.stringify(messages) === JSON.stringify(received), `the server received ${JSON.stringify(messages)}`);
    // Each desync's report apart, the page's own ending at the tick that differed.
    const stored = await net.page.evaluate(() => Object.fromEntries(Object.entries(sessionStorage)));
    for (const key of kept)
      check(stored[key]?.startsWith('# out of step with the room at tick 18 ') &&
            (!key.includes('local') || stored[key].endsWith('\nat 18 stop\n')), `the tab's ${key}: ${stored[key]?.slice(0, 80)}`);
    await net.page.close();
  } finally {
    for (const client of server.clients) client.terminate();
    server.close();
  }
}

// TLS on 127.0.0.1 in front of a server's port, as the README's proxy: each
// connection's bytes passed on both ways as they come.
async function tlsProxy(certificate, port) {
  const proxy = createTlsServer(certificate, secure => {
    const plain = connectTcp(port, '127.0.0.1');
    secure.pipe(plain).pipe(secure);
    const end = () => { secure.destroy(); plain.destroy(); };
    secure.on('error', end).on('close', end);
    plain.on('error', end).on('close', end);
  });
  await new Promise(done => proxy.listen(0, '127.0.0.1', done));
  return proxy;
}

// A page served over https. Given a ws:// address, the browser refuses it at
// once, and the page says why in its ending line (no traffic leaves: the
// socket is never made). Given wss:// through a TLS proxy, it hosts a room,
// and its invite link seats a second page; a third watches with the address
// written without a scheme.
async function aPageServedOverHttps(browser, serverProgram, webFolder, work) {
  const made = spawnSync('openssl', ['req', '-x509', '-newkey', 'rsa:2048', '-nodes', '-days', '1', '-subj', '/CN=127.0.0.1',
                                     '-keyout', join(work, 'key.pem'), '-out', join(work, 'cert.pem')], {stdio: 'ignore'});
  check(made.status === 0, 'openssl could not make a certificate');
  const types = {'.html': 'text/html', '.js': 'text/javascript', '.webmanifest': 'application/manifest+json', '.png': 'image/png'};
  const server = createHttpsServer({key: readFileSync(join(work, 'key.pem')), cert: readFileSync(join(work, 'cert.pem'))},
                                   (request, answer) => {
    const name = new URL(request.url, 'https://127.0.0.1').pathname.replace(/^\/+/, '') || 'index.html';
    try {
      const body = readFileSync(join(webFolder, basename(name)));
      answer.writeHead(200, {'Content-Type': types[extname(name)] || 'application/octet-stream'}).end(body);
    } catch {
      answer.writeHead(404).end();
    }
  });
  await new Promise(done => server.listen(0, '127.0.0.1', done));
  const pageUrl = `https://127.0.0.1:${server.address().port}/index.html`;
  const rooms = await startServer(serverProgram);
  let proxy = null;
  try {
    const net = await NetPage.open(browser, `${pageUrl}#join=ws://turf.test:1/${ROOM}`, 'the https page');
    const ended = await until('the page to end', () => net.ended());
    check(ended.status === 1, `the page ended with status ${ended.status}`);
    const line = await net.endingLine();
    check(line === 'The session ended: a page served over https can open only wss:// addresses.', `the ending line: ${line}`);
    await net.page.close();

    proxy = await tlsProxy({key: readFileSync(join(work, 'key.pem')), cert: readFileSync(join(work, 'cert.pem'))},
                           rooms.port);
    const secure = `wss://127.0.0.1:${proxy.address().port}`;
    const host = await NetPage.open(browser, `${pageUrl}#host=${secure}`, 'the https host page');
    await until('the https host page to take seat 1', async () => (await host.seat()) === 1);
    const invite = await until('the invite link', () => host.page.evaluate(() => document.getElementById('net-invite').value));
    const [page, address] = invite.split('#join=');
    check(page === pageUrl && address.startsWith(`${secure}/`) && /^[0-9A-Z]{5}-[0-9A-Z]{5}$/.test(address.slice(secure.length + 1)),
          `the invite link ${invite}`);
    const guest = await NetPage.open(browser, invite, 'the https joining page');
    await until('the https joining page to take seat 2', async () => (await guest.seat()) === 2);
    await until('the https host to see the other player join', async () => !(await host.card()).includes('Waiting'));
    // An address as a person types it, with no scheme: on an https page, wss://.
    const typed = `127.0.0.1:${proxy.address().port}/${address.slice(secure.length + 1)}`;
    const watcher = await NetPage.open(browser, `${pageUrl}#watch=${typed}`, 'the https watching page');
    await until('the https watching page to watch', async () => (await watcher.seat()) === 0);
    await watcher.page.close();
    await guest.page.close();
    await host.page.close();
  } finally {
    if (proxy) proxy.close();
    rooms.child.kill();
    server.closeAllConnections();
    server.close();
  }
}

// The page's life around a session: servers that seat it and keep the room
// going, and what the person does meanwhile.

// A server that seats every connection in seat 2 and keeps the room going
// (a mark every 100 ms); every message it is sent is kept.
// (`seat`: the room's answer, a watcher's place instead.)
async function seatingServer(lines = [], seat = `# seat 2 ${ROOM} ${TOKEN}`) {
  const server = new WebSocketServer({host: '127.0.0.1', port: 0});
  await new Promise(done => server.on('listening', done));
  const messages = [];
  server.on('connection', socket => {
    let known = 40, timer = null;
    socket.on('message', data => messages.push(String(data)));
    socket.once('message', () => {
      for (const line of [seat, 'start 12:00:00+0', `# known ${known}`, '# peer 1 joined', ...lines]) socket.send(line);
      timer = setInterval(() => socket.send(`# known ${known += 2}`), 100);
    });
    socket.on('close', () => clearInterval(timer));
  });
  return {server, messages, port: server.address().port,
          close() { for (const client of server.clients) client.terminate(); server.close(); }};
}

async function seatedPage(browser, pageUrl, port) {
  const page = await browser.newPage();
  await page.goto(`${pageUrl}#join=127.0.0.1:${port}/${ROOM}`);
  await until('the page to take seat 2', () => page.evaluate(() => window.turfwick && turfwick.netSeat() === 2));
  await until('the page to run', () => page.evaluate(() => turfwick.ticks() >= 10));
  return page;
}

async function aHeldKey(browser, pageUrl) {
  const scripted = await seatingServer();
  try {
    const page = await seatedPage(browser, pageUrl, scripted.port);
    // One press held: the browser's auto-repeat sends it again and again.
    for (let i = 0; i < 20; ++i) {
      await page.keyboard.down('ArrowUp');
      await sleep(30);
    }
    await page.keyboard.up('ArrowUp');
    await sleep(500);
    const keys = scripted.messages.filter(message => message.startsWith('key '));
    check(keys.length === 1, `one held key reached the room as ${keys.length} presses: ${JSON.stringify(keys.slice(0, 5))}`);
    await page.close();
  } finally {
    scripted.close();
  }
}

async function aDroppedRecording(browser, pageUrl) {
  const scripted = await seatingServer();
  try {
    const page = await seatedPage(browser, pageUrl, scripted.port);
    const before = await page.evaluate(() => location.hash);
    check(before.endsWith(`/${TOKEN}`), `the fragment ${before}`);
    await page.evaluate(() => {
      const data = new DataTransfer();
      data.items.add(new File(['start 12:00:00+0\nat 10 key enter\nat 40 stop\n'], 'match.txt', {type: 'text/plain'}));
      window.dispatchEvent(new DragEvent('drop', {dataTransfer: data, bubbles: true, cancelable: true}));
    });
    await sleep(1000);
    const notice = await page.evaluate(() => window.turfwick && turfwick.notice ? turfwick.notice() : '');
    check(/cannot be replayed during network play/.test(notice), `the notice after a drop: ${notice}`);
    await sleep(2000);
    const after = await until('the page', () => page.evaluate(() => window.turfwick && turfwick.ready() && [location.hash, turfwick.netSeat()]));
    check(after[0] === before && after[1] === 2, `after a drop the page is at ${JSON.stringify(after)}, not in its seat`);
    await page.close();
  } finally {
    scripted.close();
  }
}

// A link opened in the tab already showing the page (only its fragment
// differs, so the browser loads nothing by itself): the page follows it, as
// a visit with that link.
async function aLinkOpenedInTheSameTab(browser, pageUrl) {
  const scripted = await seatingServer();
  try {
    const page = await browser.newPage();
    await page.goto(pageUrl);
    await until('the page to run offline', () => page.evaluate(() => window.turfwick && turfwick.ticks() >= 10));
    await page.evaluate(link => { location.href = link; }, `${pageUrl}#join=127.0.0.1:${scripted.port}/${ROOM}`);
    await until('the page to join the room of the link', async () =>
      scripted.messages.includes(`join ${ROOM}`) &&
      page.evaluate(() => window.turfwick && turfwick.netSeat() === 2), 10_000);
    // And from the room to another link: the old seat's session goes.
    const other = await seatingServer();
    try {
      await page.evaluate(link => { location.href = link; }, `${pageUrl}#watch=127.0.0.1:${other.port}/${ROOM}`);
      await until('the page to watch the other room', () => other.messages.includes(`watch ${ROOM}`), 10_000);
    } finally {
      other.close();
    }
    await page.close();
  } finally {
    scripted.close();
  }
}

// The recording saved (Shift+F2) while the page is behind the room's
// stream: it stops where the page stands, and the runner plays it whole.
async function aRecordingSavedBehindTheStream(browser, pageUrl) {
  const scripted = await seatingServer(['at 150000 key enter', '# known 200000']);
  try {
    const page = await browser.newPage();
    await page.goto(`${pageUrl}#join=127.0.0.1:${scripted.port}/${ROOM}`);
    const recording = await until('the page to follow the stream', () => page.evaluate(() =>
      window.turfwick && turfwick.netSeat() === 2 && turfwick.ticks() > 20 && turfwick.ticks() < 149000 && turfwick.recording()));
    check(/\nat [0-9]+ stop\n$/.test(recording), `the recording's end: ${JSON.stringify(recording.slice(-40))}`);
    const work = mkdtempSync(join(tmpdir(), 'turfwick-net-life-'));
    try {
      writeFileSync(join(work, 'match.txt'), recording);
      const run = spawnSync(headless, ['match.txt'], {cwd: work, timeout: 60_000, encoding: 'utf8'});
      check(run.status === 0, `the runner ended with status ${run.status} playing the recording: ${run.stderr.trim()}`);
    } finally {
      rmSync(work, {recursive: true, force: true});
    }
    await page.close();
  } finally {
    scripted.close();
  }
}

// Touches on a phone: from seat 2 a tap on the picture (on the card's words
// over it too), the pad, Enter, Esc and the pause control reach the room as
// the keyboard's keys and Pause do;
// the page's own controls (the sound, the ring, the keys card) stay on the
// phone, and a tap that closes the keys card goes no further. From a
// watcher nothing leaves the page, and the card says why. A pause tapped
// before the game runs holds no key from the room once it does.
async function touchesOnAPhone(browser, pageUrl) {
  const seat = ['join', `# seat 2 ${ROOM} ${TOKEN}`, [`join ${ROOM}`, 'key enter', 'key up', 'key pgdn', 'key enter', 'key esc', 'pause']];
  const watcher = ['watch', `# watcher ${ROOM}`, [`watch ${ROOM}`]];
  for (const [link, answer, sent] of [seat, watcher]) {
    const scripted = await seatingServer([], answer);
    try {
      const net = await NetPage.phone(browser, `${pageUrl}#${link}=127.0.0.1:${scripted.port}/${ROOM}`, `the ${link} phone`, 390, 844);
      await until(`the ${link} phone to run`, async () => (await net.ticks()) >= 10);
      // A tap on the card's words is the picture's: the card only shows.
      check(await net.card() !== '', `the ${link} phone shows no card as it starts`);
      await net.tap('#net-card');
      for (const tool of ['volume-down', 'mute', 'mute', 'volume-up', 'mark-ball', 'mark-ball', 'help']) await net.tap(`#tool-${tool}`);
      check(await net.page.evaluate(() => !document.getElementById('card').hidden), `the ${link} phone's "?" showed no keys card`);
      await net.tapPad(90);  // closes the keys card, and no more
      await net.tapPad(90);
      await net.tapPad(315);
      await net.tap('#enter');
      await net.tap('#esc');
      await net.tap('#tool-pause');
      await sleep(500);
      check(JSON.stringify(scripted.messages) === JSON.stringify(sent), `the ${link} phone sent ${JSON.stringify(scripted.messages)}`);
      if (link === 'watch')
        check(/You are watching/.test(await net.card()), `the watching phone's card after its taps: ${JSON.stringify(await net.card())}`);
      await net.page.close();
    } finally {
      scripted.close();
    }
  }

  const scripted = await seatingServer();
  try {
    const page = await browser.newPage();
    await page.setViewport({width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true});
    await page.evaluateOnNewDocument(() => addEventListener('DOMContentLoaded', () => {
      window.pausedBeforeTheGame = !Module.calledRun;
      document.getElementById('tool-pause').dispatchEvent(new PointerEvent('pointerdown', {bubbles: true, cancelable: true, pointerType: 'touch'}));
    }));
    await page.goto(`${pageUrl}#join=127.0.0.1:${scripted.port}/${ROOM}`);
    const net = new NetPage(page, 'the phone paused as it loads');
    await until('the phone paused as it loads to run', async () => (await net.ticks()) >= 10);
    check(await page.evaluate(() => window.pausedBeforeTheGame), 'the game ran before the pause was tapped');
    await net.tapPad(90);
    await sleep(500);
    check(JSON.stringify(scripted.messages) === JSON.stringify([`join ${ROOM}`, 'key up']),
          `a phone paused as it loaded sent ${JSON.stringify(scripted.messages)}`);
    check(await page.$eval('#mark', mark => mark.hidden), 'a phone paused as it loaded shows PAUSED');
    await page.close();
  } finally {
    scripted.close();
  }
}

// Phones in a room on a turfwick-server, the page served over plain http
// from another machine's name (no secure context: no Clipboard API):
//   - the hosting phone's waiting card stands inside the picture, over none
//     of its controls, upright and turned and on a smaller phone; Copy
//     copies the link all the same, and where the browser copies nothing the
//     card says so, the link left selected for a long press to copy;
//   - a second phone joins with the link; the host's taps take the room
//     into a two-player match, moves from both by the pad; a third phone
//     watches, its taps told to go nowhere and pausing nobody;
//   - the joining phone locked (hidden, then frozen) and woken: it comes
//     back in its seat and in step, the same page;
//   - its pause control stands the room for everyone, every phone at the
//     last known tick showing the runner's replay of the stream under its
//     card; its sound and keys card stay on the phone; its pause again goes on;
//   - reloaded, it takes its seat back; the host's Esc and QUIT by touch end
//     every phone with the session's line.
async function phonesInARoom(browser, headless, serverProgram, webFolder, work) {
  const server = await startServer(serverProgram);
  const site = await startStaticServer(webFolder);
  const pageUrl = `http://${PHONE}:${new URL(site.origin).port}/index.html`;
  let watching = null;
  const placed = async (net, what) => {
    const wrong = await net.cardPlace();
    check(!wrong, `${net.name}, ${what}: ${wrong}`);
  };
  try {
    const host = await NetPage.phone(browser, `${pageUrl}#host=127.0.0.1:${server.port}`, 'the hosting phone', 390, 844);
    await until('the hosting phone to take seat 1', async () => (await host.seat()) === 1);
    const invite = await until('the invite link', () => host.page.evaluate(() => document.getElementById('net-invite').value));
    const room = /#join=127\.0\.0\.1:[0-9]+\/([0-9A-Z]{5}-[0-9A-Z]{5})$/.exec(invite)?.[1];
    check(room && invite.startsWith(`${pageUrl}#join=`), `the invite link ${invite}`);
    check(await host.page.evaluate(() => !isSecureContext && !navigator.clipboard), 'the page over plain http has the Clipboard API');
    for (const [width, height] of [[844, 390], [360, 640], [640, 360], [390, 844]]) {
      await host.turn(width, height);
      await placed(host, `the waiting card at ${width} x ${height}`);
    }
    await host.page.evaluate(() => {
      window.copiedTexts = [];
      document.addEventListener('copy', () => copiedTexts.push(String(getSelection())));
    });
    await host.tap('#net-card button');
    await until('the link to be copied', () => host.page.evaluate(() => document.querySelector('#net-card button').textContent === 'Copied'));
    const copied = await host.page.evaluate(() => copiedTexts);
    check(JSON.stringify(copied) === JSON.stringify([invite]), `Copy copied ${JSON.stringify(copied)}`);
    check(await host.page.evaluate(() => !document.getElementById('net-card').contains(document.activeElement)),
          'the card keeps the focus after Copy');
    // A browser that copies nothing at all.
    await host.page.evaluate(() => { document.execCommand = () => false; });
    await host.tap('#net-card button');
    const note = await until('the card to say the link was not copied', () => host.page.evaluate(() =>
      !document.getElementById('net-copy-note').hidden && document.getElementById('net-copy-note').textContent));
    check(/copy it by hand/.test(note), `the card says: ${note}`);
    const [from, to, length, focused, select, pressMenu] = await host.page.evaluate(() => {
      const link = document.getElementById('net-invite');
      const press = new MouseEvent('contextmenu', {bubbles: true, cancelable: true});
      link.dispatchEvent(press);
      return [link.selectionStart, link.selectionEnd, link.value.length, document.activeElement === link,
              getComputedStyle(link).userSelect, press.defaultPrevented];
    });
    check(from === 0 && to === length && focused, `the link not copied is not selected whole (${from} to ${to} of ${length})`);
    check(select !== 'none' && !pressMenu, `the link cannot be selected or long-pressed (user-select ${select})`);
    await host.turn(640, 360);
    await placed(host, 'the card with its note at 640 x 360');
    await host.turn(390, 844);

    const guest = await NetPage.phone(browser, invite, 'the joining phone', 844, 390);
    await until('the joining phone to take seat 2', async () => (await guest.seat()) === 2);
    await until('the host to see the other player join', async () => !(await host.card()).includes('Waiting'));
    watching = recorder(server.port, room);
    await until('the hosting phone\'s menu', async () => {
      if (await host.screen() === 'menu') return true;
      await host.tapPicture(160, 100);
      await sleep(1000);
      return false;
    }, 60_000);
    await host.tapPad(270);
    await sleep(300);
    await host.tap('#enter');
    await until('the match', async () => (await guest.screen()) === 'match');
    for (let move = 0; move < 4; ++move) {
      await host.tapPad(90);
      await guest.tapPad(90);
      await sleep(150);
    }
    const watcher = await NetPage.phone(browser, `${pageUrl}#watch=127.0.0.1:${server.port}/${room}`, 'the watching phone', 640, 360);
    await until('the watching phone to watch', async () => (await watcher.seat()) === 0);
    await watcher.tapPad(180);
    await watcher.tap('#tool-pause');
    await until('the watcher to be told', async () => (await watcher.card()).includes('You are watching'));
    await placed(watcher, 'the card telling it that it watches');

    // The phone locked and woken: the same page, in its seat and in step.
    await guest.page.evaluate(() => { window.neverReloaded = true; });
    const locked = await guest.page.createCDPSession();
    await setHidden(guest.page, true);
    await locked.send('Page.setWebLifecycleState', {state: 'frozen'});
    await sleep(4000);
    await locked.send('Page.setWebLifecycleState', {state: 'active'});
    await setHidden(guest.page, false);
    const caughtUp = await host.ticks();
    await until('the woken phone to follow the room again', async () => (await guest.ticks()) >= caughtUp && (await guest.seat()) === 2);
    check(await guest.page.evaluate(() => window.neverReloaded === true), 'the woken phone loaded the page again');
    check(!(await host.card()).includes('Paused'), 'the room is paused after the phone woke');
    for (let move = 0; move < 3; ++move) {
      await guest.tapPad(0);
      await host.tapPad(180);
      await sleep(150);
    }

    await guest.tap('#tool-pause');
    await until('the host to show the pause', async () => (await host.card()).includes('Paused by player 2'));
    const phones = [host, guest, watcher];
    const known = () => Number(watching.lines.filter(line => line.startsWith('# known ')).at(-1).split(' ')[2]);
    let stood = -1;
    await until('every phone to stop at the last known tick', async () => {
      const ticks = await Promise.all(phones.map(phone => phone.ticks()));
      const now = known();
      const still = ticks.every(tick => tick === now) && now === stood;
      stood = now;
      return still;
    });
    const expected = replay(headless, work, watching.lines.filter(line => !line.startsWith('# watcher')), stood);
    for (const phone of phones) {
      const wrong = differences(await phone.frame(), expected);
      check(!wrong, `${phone.name} at tick ${stood} is not the runner's replay of the stream: ${wrong}`);
      await until(`${phone.name}'s pause card`, async () => (await phone.card()).startsWith('Paused'));
      await placed(phone, 'the pause card');
    }
    // The phone's own controls stay on it: the room stands on.
    const level = await guest.page.evaluate(() => turfwick.level());
    await guest.tap('#tool-volume-down');
    await guest.tap('#tool-help');
    await guest.tapPicture(160, 100);  // closes the keys card
    await sleep(1000);
    check(await guest.page.evaluate(() => turfwick.level()) < level, 'the volume control did not turn the phone down');
    check((await host.card()).includes('Paused by player 2') && (await guest.ticks()) === stood,
          'the phone\'s own controls moved the room');
    await guest.tap('#tool-pause');
    await until('the pause to end', async () => !(await watcher.card()).includes('Paused'));

    // Reloaded with its link: its seat back.
    const seatLink = await guest.page.evaluate(() => location.hash);
    await guest.page.reload();
    await until('the reloaded phone to take its seat back', async () =>
      (await guest.seat()) === 2 && (await guest.page.evaluate(() => location.hash)) === seatLink);
    await host.tap('#esc');
    await until('the menu again', async () => (await host.screen()) === 'menu');
    await host.tapPad(270);
    await sleep(300);
    await host.tapPad(270);
    await sleep(300);
    await host.tap('#enter');
    for (const phone of phones) {
      const ended = await until(`${phone.name} to end`, () => phone.ended());
      check(ended.status === 0, `${phone.name} ended with status ${ended.status}`);
      const line = await phone.endingLine();
      check(line === 'The session has ended: QUIT in the menu.', `${phone.name}'s ending line: ${line}`);
      check(!phone.console.some(text => text.includes('out of step')), `${phone.name} was out of step`);
      await phone.page.close();
    }
  } finally {
    if (watching) watching.close();
    server.child.kill('SIGTERM');
    site.stop();
  }
}

// A long address (a seat's link, with its token) on a phone's card while it
// connects: wrapped inside the picture, upright and turned.
async function aLongAddressOnAPhone(browser, pageUrl) {
  const silent = new WebSocketServer({host: '127.0.0.1', port: 0});
  await new Promise(done => silent.on('listening', done));
  try {
    const net = await NetPage.phone(browser, `${pageUrl}#join=127.0.0.1:${silent.address().port}/${ROOM}/${TOKEN}`,
                                    'the connecting phone', 360, 640);
    await until('the connecting card', async () => (await net.card()).startsWith('Connecting to'));
    for (const [width, height] of [[360, 640], [640, 360]]) {
      await net.turn(width, height);
      const wrong = await net.cardPlace();
      check(!wrong, `at ${width} x ${height} the connecting card: ${wrong}`);
    }
    await net.page.close();
  } finally {
    for (const client of silent.clients) client.terminate();
    silent.close();
  }
}

const [headless, serverProgram, webFolder] = process.argv.slice(2).map(path => resolve(path));
const work = mkdtempSync(join(tmpdir(), 'turfwick-net-page-'));
const browser = await puppeteer.launch({executablePath: '/usr/bin/chromium', headless: true,
                                        acceptInsecureCerts: true,  // the https case's own certificate
                                        args: ['--no-sandbox', '--autoplay-policy=no-user-gesture-required',
                                               `--host-resolver-rules=MAP ${PHONE} 127.0.0.1`]});
let status = 0;
const failSafe = setTimeout(() => {
  console.error('FAIL: the test ran out of time');
  process.exit(1);
}, 240_000);
try {
  const pageUrl = pathToFileURL(join(webFolder, 'index.html')).href;
  const windowProgram = join(dirname(serverProgram), 'turfwick');
  const cases = [['two players and a watcher', () => twoPlayersAndAWatcher(browser, headless, serverProgram, pageUrl, work)],
                 ['a page joining a desktop host', () => aPageJoiningADesktopHost(browser, headless, windowProgram, pageUrl, work)],
                 ['a page served over https', () => aPageServedOverHttps(browser, serverProgram, webFolder, work)],
                 ['phones in a room, the page over plain http', () => phonesInARoom(browser, headless, serverProgram, webFolder, work)],
                 ...SCRIPTED_SERVERS.map(script => [script.name, () => scriptedServer(browser, pageUrl, script)]),
                 ['a held key', () => aHeldKey(browser, pageUrl)],
                 ['a recording dropped in a seat', () => aDroppedRecording(browser, pageUrl)],
                 ['a link opened in the same tab', () => aLinkOpenedInTheSameTab(browser, pageUrl)],
                 ['a recording saved behind the stream', () => aRecordingSavedBehindTheStream(browser, pageUrl)],
                 ['touches on a phone', () => touchesOnAPhone(browser, pageUrl)],
                 ['a long address on a phone', () => aLongAddressOnAPhone(browser, pageUrl)]];
  for (const [name, run] of cases) {
    try {
      await run();
      console.log(`ok: ${name}`);
    } catch (error) {
      status = 1;
      console.error(`FAIL: ${name}: ${error instanceof Failure ? error.message : error.stack}`);
    }
  }
} finally {
  clearTimeout(failSafe);
  await browser.close();
  rmSync(work, {recursive: true, force: true});
}
process.exit(status);
