// A match shared as a link, in Debian's Chromium (headless), served from a
// static server on 127.0.0.1: a two-player match played with keys, left
// with Esc, then F2 copies a link whose fragment holds the recording
// (deflated, base64url). Opened, the link replays the match in real time to
// the same final screen, palette, state and sound as the runner's replay of
// the recording, the person's keys doing nothing; Esc leaves the replay for
// the game as usual. Shift+F2 downloads the same recording, and that file
// dropped on the page plays it. Damaged links and files (a table) each show
// one line and leave the game to start, or go on, as usual.
//
//   node share_test.mjs TURFWICK-HEADLESS WEB-BUILD-FOLDER
import {spawnSync} from 'node:child_process';
import {mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join, resolve} from 'node:path';
import {deflateRawSync, inflateRawSync} from 'node:zlib';
import puppeteer from 'puppeteer-core';

import {readIndexedPng} from './indexed_png.mjs';
import {startServer} from './static_server.mjs';

const TIMEOUT_MS = 30_000;
const FRAGMENT = '#replay=';
const MOVES = ['ArrowUp', 'PageUp', 'Home', 'ArrowLeft', 'End', 'ArrowDown', 'PageDown', 'ArrowRight'];

class Failure extends Error {}
function check(condition, message) {
  if (!condition) throw new Failure(message);
}

const sleep = ms => new Promise(done => setTimeout(done, ms));
const packed = text => deflateRawSync(Buffer.from(text)).toString('base64url');

async function waitForScreen(page, screen) {
  await page.waitForFunction(name => window.turfwick && turfwick.ready() && turfwick.state().screen === name,
                             {timeout: TIMEOUT_MS, polling: 50}, screen);
}

async function frame(page) {
  const [indices, palette] = await page.evaluate(() => [turfwick.screenIndices(), turfwick.palette()]);
  return {indices: new Uint8Array(Buffer.from(indices, 'base64')), palette};
}

// The runner's replay of a recording: its screen, palette, state and sound
// as the recording stops.
function runnerReplay(headless, work, recording) {
  const stop = /^at (\d+) stop$/m.exec(recording);
  check(stop, 'the recording does not end with a stop');
  const script = recording.replace(stop[0], `at ${stop[1]} snapshot end.png\nat ${stop[1]} palette end.txt\n` +
                                            `at ${stop[1]} state end.json\n${stop[0]}`);
  writeFileSync(join(work, 'replay.txt'), script);
  const run = spawnSync(headless, ['--sound-log', 'sound.csv', 'replay.txt'], {cwd: work, timeout: 60_000});
  check(run.status === 0, `the runner's replay ended with status ${run.status}: ${run.stderr}`);
  const palette = readFileSync(join(work, 'end.txt'), 'latin1').trim().split('\n')
    .flatMap(line => line.trim().split(/\s+/).slice(1).map(Number));
  return {indices: readIndexedPng(join(work, 'end.png')).indices, palette,
          state: JSON.parse(readFileSync(join(work, 'end.json'), 'utf8')), soundLog: readFileSync(join(work, 'sound.csv'), 'utf8')};
}

const tones = log => log.trim().split('\n').slice(1).map(line => line.split(',').slice(1).join(' Hz for '));

// A page that replays to its end: the runner's picture, state and sound.
async function checkReplay(page, expected, what) {
  await page.waitForFunction(() => window.turfwick && turfwick.ready() && turfwick.replaying(),
                             {timeout: TIMEOUT_MS, polling: 50});
  check(await page.evaluate(() => turfwick.audioState()) !== 'none', `${what}: the replay opened no sound`);
  // The person's keys do nothing in a replay.
  for (const key of ['ArrowDown', 'Enter', 'F2']) await page.keyboard.press(key);
  await page.waitForFunction(() => turfwick.replayEnded(), {timeout: 3 * TIMEOUT_MS, polling: 100});
  const shown = await frame(page);
  check(shown.palette.every((v, i) => v === expected.palette[i]), `${what}: the final palette is not the runner's`);
  const wrong = shown.indices.findIndex((v, i) => v !== expected.indices[i]);
  check(wrong < 0, `${what}: the final screen differs from the runner's at (${wrong % 320}, ${Math.floor(wrong / 320)})`);
  const state = await page.evaluate(() => turfwick.state());
  check(JSON.stringify(state) === JSON.stringify(expected.state),
        `${what}: the final state ${JSON.stringify(state)} is not the runner's ${JSON.stringify(expected.state)}`);
  const heard = tones(await page.evaluate(() => turfwick.soundLog()));
  check(JSON.stringify(heard) === JSON.stringify(tones(expected.soundLog)), `${what}: the sound is not the runner's`);
  check(/replay has ended/.test(await page.evaluate(() => turfwick.notice())), `${what}: no line says the replay ended`);
}

// The game as usual, after a line that says why nothing was replayed.
async function checkRefused(page, what, line) {
  await page.waitForFunction(() => window.turfwick && turfwick.ready() && turfwick.notice() !== '' &&
                             turfwick.firstPictureMs() !== null, {timeout: TIMEOUT_MS, polling: 50});
  const [notice, replaying] = await page.evaluate(() => [turfwick.notice(), turfwick.replaying()]);
  check(line.test(notice) && !notice.includes('\n'), `${what}: the page says "${notice}"`);
  check(!replaying, `${what}: the page replays`);
  await page.keyboard.press('Enter');
  await waitForScreen(page, 'title');
}

async function drop(page, name, bytes) {
  await page.evaluate((name, bytes) => {
    const transfer = new DataTransfer();
    transfer.items.add(new File([Uint8Array.from(bytes)], name, {type: 'text/plain'}));
    window.dispatchEvent(new DragEvent('drop', {dataTransfer: transfer, bubbles: true, cancelable: true}));
  }, name, [...bytes]);
}

async function main() {
  const [headless, webFolder] = process.argv.slice(2).map(path => resolve(path));
  const work = mkdtempSync(join(tmpdir(), 'turfwick-share-'));
  const browser = await puppeteer.launch({
    executablePath: '/usr/bin/chromium',
    args: ['--no-sandbox', '--autoplay-policy=no-user-gesture-required'],
  });
  let server = null;
  try {
    server = await startServer(webFolder);
    const url = `${server.url}?sound-log`;
    const context = browser.defaultBrowserContext();
    await context.overridePermissions(server.origin, ['clipboard-read', 'clipboard-write', 'clipboard-sanitized-write']);
    const errors = [];
    const open = async address => {
      const page = await context.newPage();
      page.on('pageerror', error => errors.push(error.message));
      await page.goto(address);
      return page;
    };

    // A short two-player match, left with Esc, shared.
    const session = await open(url);
    await waitForScreen(session, 'intro');
    await session.keyboard.press('Enter');
    await waitForScreen(session, 'title');
    await session.keyboard.press('Enter');
    await waitForScreen(session, 'menu');
    await session.keyboard.press('ArrowDown');
    await session.keyboard.press('Enter');
    await waitForScreen(session, 'match');
    for (const key of MOVES) {
      await session.keyboard.press(key);
      await sleep(150);
    }
    await session.keyboard.press('Escape');
    await waitForScreen(session, 'menu');
    await session.keyboard.press('F2');
    await session.waitForFunction(() => /link .* copied/.test(turfwick.notice()), {timeout: TIMEOUT_MS, polling: 50});
    const link = await session.evaluate(() => navigator.clipboard.readText());
    check(link.startsWith(`${url}${FRAGMENT}`), `the link copied is ${link.slice(0, 80)}`);
    const recording = inflateRawSync(Buffer.from(link.slice(url.length + FRAGMENT.length), 'base64url')).toString();
    check(/^# Recorded by KORVAL TURFWICK ZETA .* on a web page/.test(recording) && /^start \d\d:\d\d:\d\d\+\d+$/m.test(recording),
          `the link's recording begins ${JSON.stringify(recording.slice(0, 120))}`);
    const keys = recording.split('\n').filter(line => / key /.test(line)).flatMap(line => line.split(' key ')[1].split(' '));
    check(keys.length === 4 + MOVES.length + 1, `the recording holds the keys ${keys}`);
    check(!/ f2|scan:60/i.test(recording), 'the share key reached the game');

    // Shift+F2 downloads the same recording (up to its stop, which is later).
    const downloads = join(work, 'downloads');
    const cdp = await session.createCDPSession();
    await cdp.send('Browser.setDownloadBehavior', {behavior: 'allow', downloadPath: downloads});
    await session.keyboard.down('Shift');
    await session.keyboard.press('F2');
    await session.keyboard.up('Shift');
    const until = Date.now() + TIMEOUT_MS;
    let saved = [];
    while ((saved = (() => { try { return readdirSync(downloads).filter(name => name.endsWith('.txt')); } catch { return []; } })()).length === 0) {
      check(Date.now() < until, 'Shift+F2 downloaded nothing');
      await sleep(100);
    }
    const file = readFileSync(join(downloads, saved[0]), 'utf8');
    const withoutStop = text => text.replace(/^at \d+ stop\n$/m, '');
    check(withoutStop(file).startsWith(withoutStop(recording)), 'the downloaded recording is not the link\'s');
    await cdp.detach();

    // The link replays the match as the runner does.
    const expected = runnerReplay(headless, work, recording);
    const replay = await open(link);
    await checkReplay(replay, expected, 'the link');
    await replay.keyboard.press('Escape');
    await replay.waitForFunction(() => !location.hash && window.turfwick && turfwick.ready(), {timeout: TIMEOUT_MS});
    await waitForScreen(replay, 'intro');
    check(!(await replay.evaluate(() => turfwick.replaying())), 'Esc did not leave the replay');
    await replay.close();

    // The link's recording as a file dropped on a page that plays.
    await Promise.all([session.waitForNavigation({timeout: TIMEOUT_MS}), drop(session, 'match.txt', Buffer.from(recording))]);
    await checkReplay(session, expected, 'the dropped file');
    await session.close();

    // Damaged links: the game as usual, with one line.
    const cut = link.slice(url.length + FRAGMENT.length);
    const damagedLinks = [
      ['an empty fragment', ''],
      ['characters outside base64url', '$$$$'],
      ['bytes that are not deflated', 'AAECAwQFBgcICQ'],
      ['half a link', cut.slice(0, Math.floor(cut.length / 2))],
      ['a text that is no recording', packed('hello, world\n')],
      ['an unknown key', packed('start 12:00:00+0\nat 5 key nosuchkey\n')],
      ['a recording with no keys', packed('# nothing\nstart 12:00:00+0\n')],
      ['more than a recording holds', packed('#'.repeat(300_000))],
    ];
    for (const [what, code] of damagedLinks) {
      const page = await open(`${url}${FRAGMENT}${code}`);
      await checkRefused(page, what, /^This match cannot be replayed: .+\. The game starts as usual\.$/);
      await page.close();
    }

    // Damaged files dropped on a page that plays: it plays on, with one line.
    const damagedFiles = [
      ['binary bytes', Buffer.from([0, 159, 146, 150, 255, 0, 10, 13, 7])],
      ['an empty file', Buffer.alloc(0)],
      ['a bad tick', Buffer.from('start 12:00:00+0\nat soon key up\n')],
      ['a file larger than a recording', Buffer.alloc(300_000, '#')],
    ];
    const player = await open(url);
    await waitForScreen(player, 'intro');
    for (const [what, bytes] of damagedFiles) {
      await drop(player, 'bad.txt', bytes);
      await player.waitForFunction(() => /cannot be replayed/.test(turfwick.notice()), {timeout: TIMEOUT_MS, polling: 50});
      const notice = await player.evaluate(() => turfwick.notice());
      check(/^This file cannot be replayed: .+\. The game goes on\.$/.test(notice), `${what}: the page says "${notice}"`);
      check(!(await player.evaluate(() => turfwick.replaying())), `${what}: the page replays`);
      await player.evaluate(() => { document.getElementById('notice').hidden = true; });
    }
    await player.keyboard.press('Enter');
    await waitForScreen(player, 'title');
    await player.close();
    check(errors.length === 0, `the pages reported errors: ${errors}`);
    console.log(`share test: passed (a link of ${link.length} characters)`);
  } finally {
    if (server) server.stop();
    await browser.close();
    rmSync(work, {recursive: true, force: true});
  }
}

main().catch(error => {
  console.error(error instanceof Failure ? `share test: FAILED: ${error.message}` : error);
  process.exit(1);
});
