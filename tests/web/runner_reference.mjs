// What the page's tests share: the headless runner's frames of the keys the
// window test plays (tests/scripts/window_play.py), from both kick-off
// sides, the page's frame read through its test hook, and the comparison of
// the two, which leaves out only the menu's balls and the match clock (they
// depend on the moment).
import {spawnSync} from 'node:child_process';
import {mkdtempSync, readFileSync, writeFileSync} from 'node:fs';
import {join} from 'node:path';

import {readIndexedPng} from './indexed_png.mjs';

export const WIDTH = 320, HEIGHT = 200;
// Generous for a loaded machine: the slowest step, the title, takes 7.5 s.
export const SCREEN_TIMEOUT_MS = 30_000;
export const POLL_MS = 100;

export const SNAPSHOTS = [
  [80, 'intro'], [255, 'title'], [265, 'menu'], [268, 'menu_two_players'], [285, 'kick_off'], [440, 'goal'],
  [560, 'keypad'], [575, 'menu_again'], [580, 'quit'],
];
export const KEYS = `
at 100 key enter
at 260 key enter
at 266 key down
at 268 key enter
at 290 key up up up up up up up up up
at 450 key down pgdn right pgup up home left end
at 570 key esc
at 576 key down down
at 581 key enter
`;
export const REFERENCE_SCRIPT = KEYS + SNAPSHOTS.map(([tick, name]) =>
  `at ${tick} snapshot ${name}.png\nat ${tick} palette ${name}.txt\n`).join('') + 'at 285 state kick_off.json\n';

function region(x1, y1, x2, y2) {
  const mask = new Uint8Array(WIDTH * HEIGHT);
  for (let y = y1; y <= y2; ++y) mask.fill(1, y * WIDTH + x1, y * WIDTH + x2 + 1);
  return mask;
}
const either = (a, b) => a.map((v, i) => v | b[i]);
const without = (a, b) => a.map((v, i) => v & (1 - b[i]));
// The menu's free space, where the balls bounce, and the box corners a ball's
// margin may cover for a frame; the match clock's digits.
export const MENU_BALLS = either(either(without(region(2, 37, 317, 197), region(83, 85, 236, 148)), region(83, 85, 85, 88)),
                          region(233, 145, 236, 148));
export const MATCH_CLOCK = region(220, 97, 274, 103);

export class Failure extends Error {}
export function check(condition, message) {
  if (!condition) throw new Failure(message);
}

// The runner's frames and sound log of the same keys, from a start time of
// day, which decides the kick-off side.
function reference(headless, folder, start) {
  writeFileSync(join(folder, 'script.txt'), REFERENCE_SCRIPT);
  const run = spawnSync(headless, ['--start', start, '--sound-log', 'sound.csv', 'script.txt'],
                        {cwd: folder, timeout: 120_000, stdio: 'inherit'});
  check(run.status === 0, `the runner ended with status ${run.status} for the reference run`);
  const frames = {};
  for (const [, name] of SNAPSHOTS) {
    const palette = readFileSync(join(folder, `${name}.txt`), 'latin1').trim().split('\n')
      .flatMap(line => line.trim().split(/\s+/).slice(1).map(Number));
    const png = join(folder, `${name}.png`);
    frames[name] = {indices: readIndexedPng(png).indices, palette, png: readFileSync(png)};
  }
  const side = JSON.parse(readFileSync(join(folder, 'kick_off.json'), 'utf8')).side_to_move;
  return {frames, side, soundLog: readFileSync(join(folder, 'sound.csv'), 'utf8')};
}

export function referencesForBothSides(headless, work) {
  const found = new Map();
  for (let second = 0; second < 60 && found.size < 2; ++second) {
    const start = `12:00:${String(second).padStart(2, '0')}.00`;
    const folder = mkdtempSync(join(work, 'reference-'));
    const found_here = reference(headless, folder, start);
    if (!found.has(found_here.side)) found.set(found_here.side, found_here);
  }
  check(found.size === 2, 'no start time of the runner gives each side the kick-off');
  return [...found.values()];
}

// The pixels where the page's frame and a reference differ, ignoring a mask.
export function differences(frame, expected, ignore) {
  if (frame.palette.some((value, i) => value !== expected.palette[i])) return 'the palette differs';
  let count = 0, first = -1;
  for (let i = 0; i < WIDTH * HEIGHT; ++i) {
    if (frame.indices[i] !== expected.indices[i] && !(ignore && ignore[i])) {
      if (first < 0) first = i;
      ++count;
    }
  }
  return count === 0 ? null : `${count} pixels differ, the first at (${first % WIDTH}, ${Math.floor(first / WIDTH)})`;
}

// The page's frame, and waits for the frames it should show.
export class FrameWatcher {
  constructor(page) {
    this.page = page;
  }

  async frame() {
    const [indices, palette] = await this.page.evaluate(() => [turfwick.screenIndices(), turfwick.palette()]);
    return {indices: new Uint8Array(Buffer.from(indices, 'base64')), palette};
  }

  // Waits until the page shows one of the candidates; returns its name.
  async which(what, candidates, ignore) {
    const until = Date.now() + SCREEN_TIMEOUT_MS;
    let found = '';
    for (;;) {
      const frame = await this.frame();
      for (const [name, expected] of Object.entries(candidates)) {
        found = differences(frame, expected, ignore);
        if (!found) return name;
      }
      check(Date.now() < until, `the page never showed ${what}: ${found}`);
      await new Promise(done => setTimeout(done, POLL_MS));
    }
  }

  expect(what, expected, ignore) {
    return this.which(what, {[what]: expected}, ignore);
  }

  // The reference of the side whose kick-off the page shows.
  async kickOff(references) {
    const side = await this.which('a kick-off of either side',
                                  Object.fromEntries(references.map((r, i) => [i, r.frames.kick_off])), MATCH_CLOCK);
    return references[side];
  }
}

// The browser's word that the page is hidden or shown again, as a tab in the
// background gets it (the timers' throttling that comes with it is not
// imitated).
export async function setHidden(page, hidden) {
  await page.evaluate(value => {
    Object.defineProperty(document, 'hidden', {configurable: true, get: () => value});
    Object.defineProperty(document, 'visibilityState', {configurable: true, get: () => (value ? 'hidden' : 'visible')});
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
}
