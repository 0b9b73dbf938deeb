// Installing the page and playing it offline: served from a web server (not
// from disk, where browsers allow no service worker and fetch no manifest)
// the page links its manifest and registers its service worker (sw.js),
// which keeps this build for the starts to come.
(() => {
  'use strict';
  const build = document.querySelector('meta[name="turfwick-build"]').content;
  const served = /^https?:$/.test(location.protocol) && 'serviceWorker' in navigator;
  if (served) {
    const manifest = document.createElement('link');
    manifest.rel = 'manifest';
    manifest.href = 'turfwick.webmanifest';
    document.head.append(manifest);
    navigator.serviceWorker.register('sw.js').catch(error => console.warn(`turfwick: no offline play: ${error}`));
  }

  // The build the active worker keeps, once it has all of its files.
  async function workerBuild() {
    if (!served) return null;
    const registration = await navigator.serviceWorker.ready;
    return new Promise(resolve => {
      const answer = event => {
        if (!event.data || !event.data.build) return;
        navigator.serviceWorker.removeEventListener('message', answer);
        resolve(event.data.build);
      };
      navigator.serviceWorker.addEventListener('message', answer);
      registration.active.postMessage('build?');
    });
  }

  // For the page's tests and figures: this page's build and the worker's.
  Object.assign(window.turfwick, {build: () => build, workerBuild});
})();
