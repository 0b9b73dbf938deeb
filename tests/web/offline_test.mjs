// The page installed and offline, in Debian's Chromium (headless), served
// from a static server on 127.0.0.1: its manifest names the game, full
// screen and landscape, with the icons the desktop has (cut from the game's
// pixels), and the browser finds it installable; its favicon is the game's
// icon; its service worker keeps the build, so that a second start with the
// network cut off shows the game (by the page's address and the folder's); a
// new build is taken whole at a later start, never half of one (a build
// whose files cannot all be fetched is not taken at all); and the build the
// page names is the one its worker keeps.
//
//   node offline_test.mjs TURFWICK-BUILD-FOLDER WEB-BUILD-FOLDER
import {copyFileSync, mkdtempSync, readFileSync, renameSync, rmSync, utimesSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join, resolve} from 'node:path';
import {PNG} from 'pngjs';
import puppeteer from 'puppeteer-core';

import {startServer} from './static_server.mjs';

const TIMEOUT_MS = 30_000;
const NEW_BUILD = 'feedfacefeedface';

class Failure extends Error {}
function check(condition, message) {
  if (!condition) throw new Failure(message);
}

const pngSize = bytes => {
  const png = PNG.sync.read(bytes);
  return [png.width, png.height];
};

// The site's files, as the worker lists them.
function keptFiles(site) {
  const found = /const files = \[([^\]]*)\]/.exec(readFileSync(join(site, 'sw.js'), 'utf8'));
  check(found, 'sw.js lists no files to keep');
  return found[1].split(',').map(name => name.trim().replace(/^'|'$/g, ''));
}

async function checkManifest(origin, site, iconsFolder) {
  const index = readFileSync(join(site, 'index.html'), 'utf8');
  const favicon = /<link rel="icon" href="([^"]+)"/.exec(index);
  check(favicon, 'index.html names no favicon');
  const manifest = await (await fetch(`${origin}/turfwick.webmanifest`)).json();
  check(manifest.name === 'KORVAL TURFWICK ZETA', `the manifest names ${manifest.name}`);
  check(manifest.display === 'fullscreen' && manifest.orientation === 'landscape',
        `the manifest asks for ${manifest.display} and ${manifest.orientation}`);
  check(manifest.start_url === './index.html' && manifest.scope === './', 'the manifest starts elsewhere than the page');
  const icons = manifest.icons.map(icon => icon.sizes);
  check(icons.includes('192x192') && icons.includes('512x512'), `the manifest's icons are ${icons}`);
  // Each icon is served, of its size, and is the desktop's of that size.
  const served = [...manifest.icons.map(icon => [icon.src, icon.sizes]), [favicon[1], '32x32']];
  for (const [src, sizes] of served) {
    const response = await fetch(`${origin}/${src}`);
    check(response.ok, `${src} is not served`);
    const bytes = Buffer.from(await response.arrayBuffer());
    check(pngSize(bytes).join('x') === sizes, `${src} is ${pngSize(bytes).join('x')}, not ${sizes}`);
    const desktop = readFileSync(join(iconsFolder, sizes, 'apps', 'turfwick.png'));
    check(PNG.sync.read(desktop).data.equals(PNG.sync.read(bytes).data), `${src} is not the desktop's icon`);
  }
  const files = keptFiles(site);
  for (const name of ['index.html', 'turfwick.js', 'turfwick.webmanifest', favicon[1]])
    check(files.includes(name), `the worker does not keep ${name}`);
  for (const name of files) check((await fetch(`${origin}/${name}`)).ok, `the worker's file ${name} is not served`);
}

// A start of the page: its build, the worker's, and whether the game drew.
async function start(context, url, offline) {
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', error => errors.push(error.message));
  await page.setOfflineMode(offline);
  await page.goto(url);
  await page.waitForFunction(() => window.turfwick && turfwick.firstPictureMs() !== null,
                             {timeout: TIMEOUT_MS, polling: 50});
  const seen = await page.evaluate(async () => ({
    page: turfwick.build(),
    worker: await turfwick.workerBuild(),
    script: window.turfwickTestBuild || null,
    screen: turfwick.state().screen,
    caches: (await caches.keys()).filter(name => name.startsWith('turfwick-')),
    manifest: document.querySelector('link[rel="manifest"]')?.getAttribute('href'),
  }));
  check(seen.manifest === 'turfwick.webmanifest', `the served page links the manifest ${seen.manifest}`);
  check(errors.length === 0, `the page reported errors: ${errors}`);
  return {page, seen};
}

// A check for a new build, asked of the browser now and waited for to its
// end; whether a new build is installed, waiting for the next start. The
// browser's own checks come at times of its choosing, and one still going
// takes in a check asked for meanwhile, which then shares its end.
async function checkForNewBuild(page) {
  return page.evaluate(async () => {
    const registration = await navigator.serviceWorker.getRegistration();
    await registration.update().catch(() => {});
    const worker = registration.installing;
    if (worker) {
      await new Promise(done => {
        const ended = () => worker.state !== 'installing' && done();
        worker.addEventListener('statechange', ended);
        ended();
      });
    }
    return registration.waiting?.state === 'installed';
  });
}

// The site as a newer build: another version in the page and the worker,
// and a script that says it is the new one.
function makeNewBuild(site, build) {
  for (const name of ['index.html', 'sw.js']) {
    const path = join(site, name);
    writeFileSync(path, readFileSync(path, 'utf8').replaceAll(build, NEW_BUILD));
  }
  writeFileSync(join(site, 'turfwick.js'), readFileSync(join(site, 'turfwick.js'), 'utf8') +
                `\nwindow.turfwickTestBuild = '${NEW_BUILD}';\n`);
}

async function main() {
  const [build, webFolder] = process.argv.slice(2).map(path => resolve(path));
  const site = mkdtempSync(join(tmpdir(), 'turfwick-offline-'));
  const browser = await puppeteer.launch({executablePath: '/usr/bin/chromium', args: ['--no-sandbox']});
  let server = null;
  try {
    // The static server's Last-Modified counts whole seconds: a new build
    // written within the second of the old one's files would be "not
    // modified" to the browser's check. The old build is an hour old.
    const anHourAgo = new Date(Date.now() - 3600_000);
    for (const name of keptFiles(webFolder).concat('sw.js')) {
      copyFileSync(join(webFolder, name), join(site, name));
      utimesSync(join(site, name), anHourAgo, anHourAgo);
    }
    server = await startServer(site);
    await checkManifest(server.origin, site, join(build, 'packaging', 'hicolor'));
    const context = await browser.createBrowserContext();
    const url = `${server.url}?offline-test`;

    // The first visit keeps the build.
    const first = await start(context, url, false);
    const oldBuild = first.seen.page;
    check(/^[0-9a-f]{16}$/.test(oldBuild), `the page names the build ${oldBuild}`);
    check(first.seen.worker === oldBuild, `the page is build ${oldBuild}, its worker ${first.seen.worker}`);
    // The browser's own word: installable (but for this test's private profile).
    const session = await first.page.createCDPSession();
    const {errors} = await session.send('Page.getAppManifest');
    check(errors.length === 0, `the browser finds the manifest wrong: ${JSON.stringify(errors)}`);
    const {installabilityErrors} = await session.send('Page.getInstallabilityErrors');
    const refusals = installabilityErrors.map(error => error.errorId).filter(id => id !== 'in-incognito');
    check(refusals.length === 0, `the browser would not install the page: ${refusals}`);
    await session.detach();
    await first.page.close();

    // Offline, the second start plays the same build.
    const offline = await start(context, url, true);
    check(offline.seen.page === oldBuild && offline.seen.screen !== 'start',
          `offline the page showed build ${offline.seen.page} at ${offline.seen.screen}`);
    await offline.page.close();
    const folder = await start(context, `${server.origin}/?offline-test`, true);
    check(folder.seen.page === oldBuild, `offline the folder's address showed build ${folder.seen.page}`);
    await folder.page.close();

    // A new build whose script cannot be fetched is not taken, nor any of it.
    makeNewBuild(site, oldBuild);
    renameSync(join(site, 'turfwick.js'), join(site, 'turfwick.js.away'));
    const broken = await start(context, url, false);
    check(broken.seen.page === oldBuild && broken.seen.script === null, 'a start mixed two builds');
    check(!await checkForNewBuild(broken.page), 'a build that cannot be fetched whole was installed');
    // A check of the browser's own may still hold a cache for a moment; none stays.
    await broken.page.waitForFunction(async kept => {
      const names = (await caches.keys()).filter(name => name.startsWith('turfwick-'));
      return names.length === 1 && names[0] === kept;
    }, {timeout: TIMEOUT_MS, polling: 100}, `turfwick-${oldBuild}`)
      .catch(() => { throw new Failure('a build that cannot be fetched whole left a cache'); });
    await broken.page.close();

    // Whole again: found at this start (the test asks for the checks the
    // browser makes on its own), which still shows the old build whole, and
    // taken at the next.
    renameSync(join(site, 'turfwick.js.away'), join(site, 'turfwick.js'));
    const finding = await start(context, url, false);
    check(finding.seen.page === oldBuild && finding.seen.script === null && finding.seen.worker === oldBuild,
          `the start that found the new build showed ${JSON.stringify(finding.seen)}`);
    // A check may still share the end of one that began before the script
    // was back (the browser's own, at this start): a moment between tries
    // lets that one end.
    let found = false;
    for (let attempt = 0; attempt < 6 && !found; ++attempt) {
      if (attempt > 0) await new Promise(done => setTimeout(done, 300));
      found = await checkForNewBuild(finding.page);
    }
    check(found, 'the new build, whole again, was not installed');
    await finding.page.close();
    const taken = await start(context, url, true);
    check(taken.seen.page === NEW_BUILD && taken.seen.script === NEW_BUILD && taken.seen.worker === NEW_BUILD,
          `the next start showed ${JSON.stringify(taken.seen)}, not the new build whole`);
    check(JSON.stringify(taken.seen.caches) === JSON.stringify([`turfwick-${NEW_BUILD}`]),
          `the caches left are ${taken.seen.caches}`);
    await taken.page.close();
    await context.close();
    console.log('offline test: passed');
  } finally {
    if (server) server.stop();
    await browser.close();
    rmSync(site, {recursive: true, force: true});
  }
}

main().catch(error => {
  console.error(error instanceof Failure ? `offline test: FAILED: ${error.message}` : error);
  process.exit(1);
});
