// What a person does on the page besides the game's own keys, as in the
// window: the keys card (F1), pause (Pause, and a hidden page), mute and
// volume (F6, F7, F8) with a short mark over the picture, a screenshot (F12:
// the exact 320 x 200 indexed PNG), a ring around the ball (F9), and keeping
// these in the browser's local storage. None of them reaches the game's key
// queue; while the game is paused or the card shows, no key reaches it at
// all. In network play the room's time is everyone's: Pause goes to the room
// (platform/web/page_runner.cpp), a hidden page follows the room on (its
// sound detached, page.js), and the card holds only keys. The page's own controls (touch.js, gamepad.js) press the game's keys
// through window.turfwickPage.press, so they meet the same rules.
(() => {
  'use strict';
  const width = 320, height = 200;
  const volumeStep = 10;
  const markMs = 1500;
  const storageKey = 'turfwick-settings';

  const helpLines = [
    '     KORVAL TURFWICK ZETA: KEYS',
    '',
    'Intro, title  Enter: skip, go on',
    'Menu          Up, Down: choose',
    '              Enter: confirm',
    'Match         arrows, Home PgUp PgDn End:',
    '                move; Esc: the menu',
    'Full time     Enter: back to the menu',
    'Any screen    F1: this card, Pause: pause',
    '              F6: mute, F7 F8: volume',
    '              F9: ring the ball, F12: screenshot',
    '              F11, Alt+Enter: full screen, F5: reload',
    '              F2: link to the match, Shift+F2: save it',
    '              drop a saved match here: replay it',
    'Touch         pad: move; Enter, Esc',
    '              tap the pitch: move toward',
    '              it; tap the picture: Enter',
    'Controller    d-pad, stick: move',
    '              A, Start: Enter; B, Back: Esc',
    '',
    'MIT licence; font \u00a9 2015\u20132016 VileR,',
    'CC BY-SA 4.0',
    '',
    '       Any key closes this card',
  ];

  // --- Kept settings -------------------------------------------------------

  function readSettings() {
    const defaults = {volume: 100, muted: false, markBall: false, fullscreen: false};
    try {
      const kept = JSON.parse(localStorage.getItem(storageKey) || '{}');
      return {
        volume: Number.isInteger(kept.volume) && kept.volume >= 0 && kept.volume <= 100 ? kept.volume : defaults.volume,
        muted: kept.muted === true,
        markBall: kept.markBall === true,
        fullscreen: kept.fullscreen === true,
      };
    } catch (error) {
      return defaults;  // storage refused (a private window) or damaged
    }
  }
  const settings = readSettings();
  function keep(change) {
    Object.assign(settings, change);
    try {
      localStorage.setItem(storageKey, JSON.stringify(settings));
    } catch (error) {
      // storage refused: the setting holds for this visit only
    }
  }

  // --- What is shown over the picture --------------------------------------

  const style = document.createElement('style');
  style.textContent = `
    #over { position: absolute; pointer-events: none; overflow: hidden; }
    #ring { position: absolute; inset: 0; width: 100%; height: 100%; }
    #mark, #level, #card { position: absolute; left: 50%; transform: translateX(-50%); margin: 0; color: #fff;
                   background: #000; border: 1px solid #fff; font: inherit; font-family: monospace;
                   white-space: pre; }
    #mark { top: 45%; padding: 0.4em 1.2em; font-size: 1.8em; }
    #level { top: 4%; padding: 0.4em 1.2em; font-size: 1.8em; }
    #card { top: 2%; padding: 0.5em 1em; line-height: 1.15; }
    #ring[hidden], #mark[hidden], #level[hidden], #card[hidden] { display: none; }`;
  document.head.append(style);

  const over = document.createElement('div');
  over.id = 'over';
  const ring = document.createElement('canvas');
  ring.id = 'ring';
  ring.hidden = true;
  // The paused mark in the middle, a level change's mark at the top.
  const mark = document.createElement('p');
  mark.id = 'mark';
  mark.textContent = 'PAUSED';
  mark.hidden = true;
  const levelMark = document.createElement('p');
  levelMark.id = 'level';
  levelMark.hidden = true;
  const card = document.createElement('pre');
  card.id = 'card';
  card.hidden = true;
  card.textContent = helpLines.join('\n');
  over.append(ring, mark, levelMark, card);
  document.body.append(over);

  window.addEventListener('turfwick-layout', event => {
    const area = event.detail;
    Object.assign(over.style, {left: `${area.x}px`, top: `${area.y}px`, width: `${area.width}px`,
                               height: `${area.height}px`, fontSize: `${area.height / 30}px`});
    const ratio = window.devicePixelRatio || 1;
    ring.width = Math.round(area.width * ratio);
    ring.height = Math.round(area.height * ratio);
    drawRing();
  });

  const running = () => Module.calledRun === true && !(window.turfwick && window.turfwick.ended());
  const networkPlay = () => running() && Module._turfwick_network_play() === 1;
  const view = () => (running() ? JSON.parse(UTF8ToString(Module._turfwick_view())) : {screen: 'start'});

  // The ring follows the ball from picture to picture, read after the game
  // has drawn, between its waits.
  let ringAsked = false;
  // With no ring the canvas is not shown at all: a layer over the picture
  // would be composited with it at every frame.
  function drawRing() {
    ringAsked = false;
    const seen = settings.markBall && view();
    ring.hidden = !seen || seen.screen !== 'match';
    if (ring.hidden) return;
    const context = ring.getContext('2d');
    context.clearRect(0, 0, ring.width, ring.height);
    const scale = ring.width / width;
    context.lineWidth = Math.max(2, scale);
    // White with a black rim, as the window's; emscripten's minifier breaks a
    // destructuring for-of: forEach instead.
    [['#000', 5], ['#fff', 4]].forEach(([colour, radius]) => {
      context.strokeStyle = colour;
      context.beginPath();
      context.arc((seen.ball_x + 0.5) * scale, (seen.ball_y + 0.5) * ring.height / height, radius * scale, 0, 2 * Math.PI);
      context.stroke();
    });
  }
  const show = Module.turfwickShow;
  Module.turfwickShow = (...part) => {
    show(...part);
    if (settings.markBall && !ringAsked) {
      ringAsked = true;
      requestAnimationFrame(drawRing);
    }
  };

  let levelTimer = null;
  function showLevel(text) {
    clearTimeout(levelTimer);
    levelMark.textContent = text;
    levelMark.hidden = false;
    levelTimer = setTimeout(() => { levelMark.hidden = true; }, markMs);
  }

  // --- Pause and the card ---------------------------------------------------

  // In network play only the card holds keys: the room's pause is the
  // room's, and a pause or a hiding from before the game ran is none.
  let helpShown = false, pausedByKey = false, pausedByHiding = false;
  const paused = () => helpShown || (!networkPlay() && (pausedByKey || pausedByHiding));

  function updatePause() {
    const now = paused();
    if (running()) Module._turfwick_set_paused(now ? 1 : 0);
    Module.turfwickHoldSound(now && !networkPlay());
    card.hidden = !helpShown;
    mark.hidden = helpShown || !now;
  }

  document.addEventListener('visibilitychange', () => {
    pausedByHiding = document.hidden && !networkPlay();
    updatePause();
  });

  // --- Sound level ----------------------------------------------------------

  function applyLevel(announce) {
    Module.turfwickSetLevel(settings.muted ? 0 : settings.volume / 100);
    if (announce) showLevel(`VOLUME ${settings.volume}%${settings.muted ? ' MUTED' : ''}`);
  }

  // --- Screenshot -----------------------------------------------------------

  const crcTable = Array.from({length: 256}, (_, n) => {
    let c = n;
    for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    return c >>> 0;
  });
  function crc32(bytes) {
    let c = 0xffffffff;
    for (const byte of bytes) c = crcTable[(c ^ byte) & 0xff] ^ (c >>> 8);
    return (c ^ 0xffffffff) >>> 0;
  }
  function chunk(type, body) {
    const bytes = new Uint8Array(12 + body.length), data = new DataView(bytes.buffer);
    data.setUint32(0, body.length);
    for (let i = 0; i < 4; ++i) bytes[4 + i] = type.charCodeAt(i);
    bytes.set(body, 8);
    data.setUint32(8 + body.length, crc32(bytes.subarray(4, 8 + body.length)));
    return bytes;
  }
  // Each 6-bit component as the window shows it.
  const displayed = six => Math.floor((six * 255 + 31) / 63);

  // The frame shown as the runner's snapshots and the window's screenshots
  // are written: unfiltered rows, zlib's default compression, the data in
  // IDAT chunks of at most 8192 bytes.
  async function indexedPng() {
    const pixels = HEAPU8.slice(Module._turfwick_frame_pixels(), Module._turfwick_frame_pixels() + width * height);
    const palette = HEAPU8.slice(Module._turfwick_frame_palette(), Module._turfwick_frame_palette() + 3 * 256)
      .map(displayed);
    const rows = new Uint8Array(height * (width + 1));
    for (let y = 0; y < height; ++y) rows.set(pixels.subarray(y * width, (y + 1) * width), y * (width + 1) + 1);
    const deflated = new Uint8Array(await new Response(
      new Blob([rows]).stream().pipeThrough(new CompressionStream('deflate'))).arrayBuffer());
    const header = new Uint8Array(13), headerData = new DataView(header.buffer);
    headerData.setUint32(0, width);
    headerData.setUint32(4, height);
    header.set([8, 3, 0, 0, 0], 8);
    const parts = [new Uint8Array([137, 80, 78, 71, 13, 10, 26, 10]), chunk('IHDR', header), chunk('PLTE', palette)];
    for (let at = 0; at < deflated.length; at += 8192) parts.push(chunk('IDAT', deflated.subarray(at, at + 8192)));
    parts.push(chunk('IEND', new Uint8Array(0)));
    return new Blob(parts, {type: 'image/png'});
  }

  // turfwick-2026-12-21-03-04-05.png, the local time, as the window's.
  function screenshotName() {
    const now = new Date(), two = value => String(value).padStart(2, '0');
    return `turfwick-${now.getFullYear()}-${two(now.getMonth() + 1)}-${two(now.getDate())}-` +
           `${two(now.getHours())}-${two(now.getMinutes())}-${two(now.getSeconds())}.png`;
  }

  async function takeScreenshot() {
    if (!running()) return;
    const link = document.createElement('a');
    link.download = screenshotName();
    link.href = URL.createObjectURL(await indexedPng());
    link.click();
    setTimeout(() => URL.revokeObjectURL(link.href), 10_000);
  }

  // --- Full screen kept -----------------------------------------------------

  // A browser enters full screen only at a person's key or tap: a kept full
  // screen comes back at the first.
  let fullscreenToRestore = settings.fullscreen;
  function restoreFullscreen() {
    if (!fullscreenToRestore) return;
    fullscreenToRestore = false;
    if (!document.fullscreenElement) document.documentElement.requestFullscreen().catch(() => {});
  }
  document.addEventListener('fullscreenchange', () => {
    fullscreenToRestore = false;
    keep({fullscreen: document.fullscreenElement !== null});
  });

  // --- Actions and keys -----------------------------------------------------

  function act(action) {
    switch (action) {
      case 'help': helpShown = !helpShown; break;
      case 'pause':
        // Before the game runs there is nothing to pause: a pause kept from
        // then would hold a network page's keys for good.
        if (networkPlay()) Module._turfwick_pause_room();
        else if (running()) pausedByKey = !pausedByKey;
        break;
      case 'mute': keep({muted: !settings.muted}); applyLevel(true); break;
      case 'volume-down': keep({volume: Math.max(0, settings.volume - volumeStep)}); applyLevel(true); break;
      case 'volume-up': keep({volume: Math.min(100, settings.volume + volumeStep)}); applyLevel(true); break;
      case 'mark-ball': keep({markBall: !settings.markBall}); drawRing(); break;
      case 'screenshot': takeScreenshot(); break;
    }
    updatePause();
  }

  const actionKeys = {F1: 'help', Pause: 'pause', F6: 'mute', F7: 'volume-down', F8: 'volume-up', F9: 'mark-ball',
                      F12: 'screenshot'};
  const isModifier = key => ['Alt', 'Control', 'Shift', 'Meta', 'AltGraph', 'CapsLock', 'NumLock'].includes(key);
  const togglesFullscreen = event => event.key === 'F11' || (event.key === 'Enter' && event.altKey);

  // Taken before the game's own key handler, which never hears it; F5 and
  // the browser's Control keys still do what the browser does.
  function keepFromGame(event) {
    event.stopImmediatePropagation();
    if (event.key !== 'F5' && !event.ctrlKey && !event.metaKey) event.preventDefault();
  }

  window.addEventListener('keydown', event => {
    if (isModifier(event.key)) return;
    window.dispatchEvent(new CustomEvent('turfwick-input', {detail: 'keyboard'}));
    restoreFullscreen();
    if (helpShown) {
      keepFromGame(event);
      helpShown = false;
      updatePause();
      return;
    }
    const action = actionKeys[event.key];
    if (action === 'pause' && networkPlay()) return;
    if (action) {
      keepFromGame(event);
      if (!event.repeat) act(action);
      return;
    }
    if (paused() && !togglesFullscreen(event)) keepFromGame(event);
  }, true);

  // Any tap closes the card, and goes no further.
  window.addEventListener('pointerdown', event => {
    restoreFullscreen();
    if (!helpShown || !event.isPrimary) return;
    event.stopImmediatePropagation();
    event.preventDefault();
    helpShown = false;
    updatePause();
  }, true);

  window.turfwickPage = {
    // A game key by its browser name from the page's own controls; source is
    // 'touch' or 'gamepad'.
    press(key, source) {
      window.dispatchEvent(new CustomEvent('turfwick-input', {detail: source}));
      restoreFullscreen();
      if (!running()) return;
      if (helpShown) {
        helpShown = false;
        updatePause();
        return;
      }
      if (!paused()) Module.ccall('turfwick_press', null, ['string'], [key]);
    },
    act,
    view,
    settings: () => Object.assign({}, settings),
    paused,
    indexedPng,
  };

  applyLevel(false);
  // The picture was laid out before this script ran.
  Module.turfwickLayOut();
})();
