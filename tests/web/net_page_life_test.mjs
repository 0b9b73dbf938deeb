// The page's life around network play, in headless Chromium, against servers
// speaking by a script on 127.0.0.1:
//
//   - a held key's auto-repeat does not reach the room (as the window's
//     client, each repeat would be a move of its own);
//   - a recording dropped on the page in network play does not take the page
//     out of its seat (the seat's token would be gone from its address).
//
//   node net_page_life_test.mjs BUILD-WEB-FOLDER
import {spawnSync} from 'node:child_process';
import {mkdtempSync, rmSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join, resolve} from 'node:path';
import {pathToFileURL} from 'node:url';
import puppeteer from 'puppeteer-core';
import {WebSocketServer} from 'ws';

const ROOM = 'ABCDE-FGHJK', TOKEN = '0123456789ABCDEFGHJKMNPQRS';
class Failure extends Error {}
function check(condition, message) {
  if (!condition) throw new Failure(message);
}
const sleep = ms => new Promise(done => setTimeout(done, ms));
async function until(what, test, ms = 30_000) {
  const end = Date.now() + ms;
  for (;;) {
    const value = await Promise.resolve().then(test).catch(error => {
      if (/Execution context was destroyed|Cannot find context/.test(error.message)) return null;
      throw error;
    });
    if (value) return value;
    check(Date.now() < end, `timed out waiting for ${what}`);
    await sleep(50);
  }
}

// A server that seats every connection in seat 2 and keeps the room going
// (a mark every 100 ms); every message it is sent is kept.
async function seatingServer(lines = []) {
  const server = new WebSocketServer({host: '127.0.0.1', port: 0});
  await new Promise(done => server.on('listening', done));
  const messages = [];
  server.on('connection', socket => {
    let known = 40, timer = null;
    socket.on('message', data => messages.push(String(data)));
    socket.once('message', () => {
      for (const line of [`# seat 2 ${ROOM} ${TOKEN}`, 'start 12:00:00+0', `# known ${known}`, '# peer 1 joined', ...lines]) socket.send(line);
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

const [webFolder, headless] = process.argv.slice(2).map(path => resolve(path));
const pageUrl = pathToFileURL(join(webFolder, 'index.html')).href;
const browser = await puppeteer.launch({executablePath: '/usr/bin/chromium', headless: true,
                                        args: ['--no-sandbox', '--autoplay-policy=no-user-gesture-required']});
let status = 0;
const only = process.env.ONLY;
try {
  for (const [name, run] of [['a held key', aHeldKey], ['a dropped recording', aDroppedRecording],
                            ['a link opened in the same tab', aLinkOpenedInTheSameTab],
                            ['a recording saved behind the stream', aRecordingSavedBehindTheStream]]) {
    if (only && !name.includes(only)) continue;
    try {
      await run(browser, pageUrl);
      console.log(`ok: ${name}`);
    } catch (error) {
      status = 1;
      console.error(`FAIL: ${name}: ${error instanceof Failure ? error.message : error.stack}`);
    }
  }
} finally {
  await browser.close();
}
process.exit(status);
