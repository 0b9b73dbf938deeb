// The page's side of the web backend, run before the game starts: the
// canvas, full screen, the sound device and the hooks for the page's tests.
// The game calls in through Module.turfwick* (platform/web/*.cpp).
(() => {
  'use strict';
  const width = 320, height = 200;
  const shown = document.getElementById('screen');
  const shownContext = shown.getContext('2d', {alpha: false});
  const source = document.createElement('canvas');
  source.width = width;
  source.height = height;
  const sourceContext = source.getContext('2d', {alpha: false});
  let ended = null;

  // The largest 4:3 area centred in the window, in device pixels, as the
  // window build's picture_area.
  function pictureArea(windowWidth, windowHeight) {
    let areaWidth, areaHeight;
    if (windowWidth * 3 >= windowHeight * 4) {
      areaHeight = windowHeight;
      areaWidth = Math.floor((windowHeight * 8 + 3) / 6);
    } else {
      areaWidth = windowWidth;
      areaHeight = Math.floor((windowWidth * 6 + 4) / 8);
    }
    return {x: Math.floor((windowWidth - areaWidth) / 2), y: Math.floor((windowHeight - areaHeight) / 2),
            width: areaWidth, height: areaHeight};
  }

  // Crisp at any size: the canvas holds the picture enlarged by whole pixels
  // (each axis the least that reaches the area) and the browser scales that
  // down smoothly to the area, so only the pixel edges are blended. A part
  // drawn again lands on the same whole pixels as the whole picture would.
  function draw(x = 0, y = 0, partWidth = width, partHeight = height) {
    shownContext.imageSmoothingEnabled = false;
    if (ended) {
      shownContext.fillStyle = '#000';
      shownContext.fillRect(0, 0, shown.width, shown.height);
      return;
    }
    const across = shown.width / width, down = shown.height / height;
    shownContext.drawImage(source, x, y, partWidth, partHeight, x * across, y * down, partWidth * across, partHeight * down);
  }

  // The picture takes the room the page's own controls leave it (touch.js
  // sets Module.turfwickRoom), the whole window without them; the page's
  // overlays follow it by the 'turfwick-layout' event.
  function layOut() {
    const ratio = window.devicePixelRatio || 1;
    const room = Module.turfwickRoom ? Module.turfwickRoom(window.innerWidth, window.innerHeight)
                                     : {x: 0, y: 0, width: window.innerWidth, height: window.innerHeight};
    const area = pictureArea(Math.round(room.width * ratio), Math.round(room.height * ratio));
    area.x += Math.round(room.x * ratio);
    area.y += Math.round(room.y * ratio);
    shown.width = width * Math.max(1, Math.ceil(area.width / width));
    shown.height = height * Math.max(1, Math.ceil(area.height / height));
    const shownArea = {x: area.x / ratio, y: area.y / ratio, width: area.width / ratio, height: area.height / ratio};
    Object.assign(shown.style, {left: `${shownArea.x}px`, top: `${shownArea.y}px`,
                                width: `${shownArea.width}px`, height: `${shownArea.height}px`});
    draw();
    window.dispatchEvent(new CustomEvent('turfwick-layout', {detail: shownArea}));
  }
  window.addEventListener('resize', layOut);
  Module.turfwickLayOut = layOut;
  layOut();

  // The game's picture stays where it is in its memory (which never grows):
  // one view of it serves every frame.
  let firstPictureMs = null, picture = null;
  Module.turfwickShow = (rgba, x, y, partWidth, partHeight) => {
    if (firstPictureMs === null) firstPictureMs = performance.now();
    if (!picture || picture.data.byteOffset !== rgba)
      picture = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4), width, height);
    sourceContext.putImageData(picture, 0, 0, x, y, partWidth, partHeight);
    draw(x, y, partWidth, partHeight);
  };

  // Text from outside as every message of the game's shows it: bytes
  // outside printable ASCII as \xHH, cut short after `longest`.
  Module.turfwickShownText = (text, longest = 200) => {
    const at = allocateUTF8(String(text));
    const shownText = UTF8ToString(Module._turfwick_shown_text(at, longest));
    Module._free(at);
    return shownText;
  };

  Module.turfwickToggleFullscreen = () => {
    if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
    else document.documentElement.requestFullscreen().catch(() => {});
  };

  Module.turfwickEnded = (status, message) => {
    ended = {status, message};
    draw();
    // Sound still playing ends with the program.
    if (audio) {
      Module._turfwick_attach_sound(0);
      audio.asleep = false;
      audio.context.close().catch(() => {});
    }
    const line = document.getElementById('ending');
    if (status === 0) {
      line.textContent = 'The game has ended. Reload the page to play it again.';
    } else {
      line.textContent = `The game stopped: ${Module.turfwickShownText(message)}. Reload the page to play it again.`;
      console.error(`turfwick: ${Module.turfwickShownText(message)}`);
    }
    line.hidden = false;
  };

  // The sound: opened at the first key or click, as browsers allow; detached
  // while the page is hidden, so that nothing queued meanwhile plays later.
  // After half a second of silence with nothing queued the audio sleeps (a
  // running audio device costs several per cent of a core) until the game
  // sets off a new entry.
  let audio = null;
  let capture = null;
  // The volume (0..1) and the pause (conveniences.js): a paused game's sound
  // stops where it is.
  let level = 1, held = false;
  Module.turfwickSetLevel = fraction => { level = fraction; };
  Module.turfwickHoldSound = hold => {
    held = hold;
    if (!audio || audio.asleep || document.hidden) return;
    (hold ? audio.context.suspend() : audio.context.resume()).catch(() => {});
  };
  const sleepAfterSilentBuffers = Math.ceil(44100 / 2 / 256);
  function startAudio() {
    // A replay opens the sound at once, which a browser may hold until a
    // gesture: then the first key or click lets it go.
    if (audio && audio.context.state === 'suspended' && !audio.asleep && !document.hidden)
      audio.context.resume().catch(() => {});
    if (audio || ended || !Module.calledRun) return;
    const context = new (window.AudioContext || window.webkitAudioContext)({sampleRate: 44100});
    const node = context.createScriptProcessor(256, 1, 1);
    node.onaudioprocess = event => {
      const out = event.outputBuffer.getChannelData(0);
      const at = Module._turfwick_fill_sound(out.length) >> 1;
      const samples = HEAP16.subarray(at, at + out.length);
      let silent = true;
      for (let i = 0; i < out.length; ++i) {
        out[i] = samples[i] * level / 32768;
        silent = silent && samples[i] === 0;
      }
      if (capture) capture.push(Int16Array.from(samples));
      audio.silentBuffers = silent ? audio.silentBuffers + 1 : 0;
      if (audio.silentBuffers >= sleepAfterSilentBuffers && !Module._turfwick_sound_waiting()) {
        audio.asleep = true;
        context.suspend().catch(() => {});
      }
    };
    node.connect(context.destination);
    audio = {context, node, silentBuffers: 0, asleep: false};
    Module._turfwick_attach_sound(1);
    if (!held) context.resume().catch(() => {});
  }
  Module.turfwickWakeSound = () => {
    if (!audio || !audio.asleep || document.hidden || held) return;
    audio.asleep = false;
    audio.silentBuffers = 0;
    audio.context.resume().catch(() => {});
  };
  Module.turfwickStartAudio = startAudio;
  window.addEventListener('keydown', startAudio, true);
  window.addEventListener('pointerdown', startAudio, true);
  document.addEventListener('visibilitychange', () => {
    if (!audio || ended) return;
    Module._turfwick_attach_sound(document.hidden ? 0 : 1);
    audio.silentBuffers = 0;
    audio.asleep = document.hidden;
    (document.hidden || held ? audio.context.suspend() : audio.context.resume()).catch(() => {});
  });

  // Keys go to the page: focus on load and after a click.
  window.addEventListener('load', () => window.focus());
  window.addEventListener('pointerdown', () => window.focus());

  const base64 = bytes => {
    let text = '';
    for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return btoa(text);
  };

  // What the page's tests read: the game's last frame, its sound log and the
  // samples its audio rendered.
  const query = new URLSearchParams(location.search);
  Module.turfwickKeepSoundLog = query.has('sound-log');
  // Before the game's code is up (it is inflated first) there is no frame.
  const ready = () => Module.calledRun === true;
  window.turfwick = {
    ready,
    screenIndices: () => (ready() ? base64(HEAPU8.subarray(Module._turfwick_frame_pixels(),
                                                           Module._turfwick_frame_pixels() + width * height)) : ''),
    palette: () => (ready() ? Array.from(HEAPU8.subarray(Module._turfwick_frame_palette(),
                                                         Module._turfwick_frame_palette() + 3 * 256)) : []),
    soundLog: () => UTF8ToString(Module._turfwick_sound_log()),
    audioState: () => (audio ? (audio.asleep ? 'asleep' : audio.context.state) : 'none'),  // 'closed' once ended
    level: () => level,
    startCapture: () => { capture = []; },
    capturedSamples: () => {
      const all = new Int16Array((capture || []).reduce((sum, part) => sum + part.length, 0));
      let at = 0;
      for (const part of capture || []) all.set(part, at), at += part.length;
      capture = null;
      return base64(new Uint8Array(all.buffer));
    },
    ended: () => ended,
    firstPictureMs: () => firstPictureMs,
    state: () => (ready() ? JSON.parse(UTF8ToString(Module._turfwick_state_json())) : {screen: 'start'}),
    // Timer counts (1,193,182 a second) since the start; the time of day then.
    now: () => Module._turfwick_now(),
    startTimeOfDay: () => Module._turfwick_start_time_of_day(),
  };
})();
