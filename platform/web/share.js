// The session's recording, shared: F2 (or the Share control) copies a link
// that holds the whole recording in its fragment, deflated and in base64url;
// Shift+F2 (or Save) downloads it as a file. Opening such a link, or dropping
// a recording file on the page, replays it (the game's part is
// platform/web/shared_recording.cpp, which checks it with the runner's
// parser); Esc leaves the replay. None of these keys reaches the game.
(() => {
  'use strict';
  const fragment = '#replay=';
  const droppedKey = 'turfwick-dropped-recording';  // session storage, across the reload into the replay
  const largestRecording = 256 << 10;  // characters; a whole match takes about 12,000
  let replayed = null;  // the text being replayed

  // One line over the page, as long as `ms` (or until the next).
  const line = document.createElement('p');
  line.id = 'notice';
  line.setAttribute('role', 'status');
  line.hidden = true;
  Object.assign(line.style, {position: 'absolute', left: '0', right: '0', top: '2%', margin: '0', textAlign: 'center',
                             color: '#fff', font: '16px monospace', textShadow: '0 0 4px #000', pointerEvents: 'none'});
  let lineTimer = null;
  function say(text, ms = 8000) {
    line.textContent = text;
    line.hidden = false;
    clearTimeout(lineTimer);
    if (ms) lineTimer = setTimeout(() => { line.hidden = true; }, ms);
  }

  const base64url = bytes => {
    let text = '';
    for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return btoa(text).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
  };
  function bytesOfBase64url(code) {
    if (!/^[A-Za-z0-9_-]+$/.test(code) || code.length % 4 === 1) throw new Error('the link is damaged');
    const binary = atob(code.replace(/-/g, '+').replace(/_/g, '/'));
    return Uint8Array.from(binary, c => c.charCodeAt(0));
  }

  async function packed(text) {
    const stream = new Blob([text]).stream().pipeThrough(new CompressionStream('deflate-raw'));
    return base64url(new Uint8Array(await new Response(stream).arrayBuffer()));
  }

  // The text of a link's code; read no further than a recording can be long.
  async function unpacked(code) {
    const stream = new Blob([bytesOfBase64url(code)]).stream().pipeThrough(new DecompressionStream('deflate-raw'))
      .pipeThrough(new TextDecoderStream());
    let text = '';
    try {
      for (const reader = stream.getReader(); ;) {
        const {done, value} = await reader.read();
        if (done) return text;
        text += value;
        if (text.length > largestRecording) throw new Error('the link holds more than a recording');
      }
    } catch (error) {
      throw error.message === 'the link holds more than a recording' ? error : new Error('the link is damaged');
    }
  }

  const plainAddress = () => location.href.split('#')[0];
  const recording = () => replayed !== null ? replayed : UTF8ToString(Module._turfwick_recording());
  const linkOf = async text => plainAddress() + fragment + await packed(text);

  function refusal(text) {
    const at = allocateUTF8(text);
    const why = UTF8ToString(Module._turfwick_recording_refusal(at));
    Module._free(at);
    return why;
  }

  Module.turfwickCannotReplay = why => {
    replayed = null;
    say(`This match cannot be replayed: ${why}. The game starts as usual.`, 12000);
  };
  Module.turfwickReplayEnded = () => say('The replay has ended. Press Esc to play.', 0);
  // Esc in a replay: the page again without it.
  Module.turfwickLeaveReplay = () => location.replace(plainAddress());

  // The replay to play, for the game's start: a dropped file's, or a link's.
  Module.turfwickReplay = (async () => {
    let dropped = null;
    try {
      dropped = sessionStorage.getItem(droppedKey);
      sessionStorage.removeItem(droppedKey);
    } catch {
      // no session storage (a page opened from disk may have none)
    }
    try {
      replayed = dropped !== null ? dropped : location.hash.startsWith(fragment) ?
        await unpacked(location.hash.slice(fragment.length)) : null;
    } catch (error) {
      Module.turfwickCannotReplay(error.message);
    }
    return replayed;
  })();

  async function share() {
    try {
      const link = await linkOf(recording());
      await navigator.clipboard.writeText(link);
      say(`A link to this match is copied (${link.length} characters).`);
    } catch (error) {
      say(`The link could not be copied: ${Module.turfwickShownText(error.message)}`);
    }
  }

  function save() {
    const stamp = new Date().toISOString().slice(0, 19).replace(/[-:]/g, '').replace('T', '-');
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([recording()], {type: 'text/plain'}));
    link.download = `turfwick-${stamp}.txt`;
    link.click();
    setTimeout(() => URL.revokeObjectURL(link.href), 60_000);
  }

  async function play(file) {
    if (!Module.calledRun) return;
    // Network play would be left, and the seat's token in the page's address with it.
    if (Module._turfwick_network_play() === 1 && !window.turfwick.ended()) {
      say('A file cannot be replayed during network play. The game goes on.', 12000);
      return;
    }
    if (file.size > largestRecording) {
      say(`This file cannot be replayed: it is larger than a recording. The game goes on.`, 12000);
      return;
    }
    const text = await file.text();
    const why = refusal(text);
    if (why) {
      say(`This file cannot be replayed: ${why}. The game goes on.`, 12000);
      return;
    }
    try {
      sessionStorage.setItem(droppedKey, text);
    } catch {
      say('This page cannot keep the file to replay it (no session storage).', 12000);
      return;
    }
    location.replace(plainAddress());
  }

  // Before the game's own key handler, which then never sees them.
  window.addEventListener('keydown', event => {
    if (event.key !== 'F2' || event.altKey || event.ctrlKey || event.metaKey) return;
    event.preventDefault();
    event.stopImmediatePropagation();
    if (event.repeat || !Module.calledRun) return;
    if (event.shiftKey) save();
    else share();
  }, true);
  window.addEventListener('dragover', event => event.preventDefault());
  window.addEventListener('drop', event => {
    event.preventDefault();
    const file = event.dataTransfer && event.dataTransfer.files[0];
    if (file) play(file);
  });

  // Share and Save, in the top right corner while the pointer moves.
  const controls = document.createElement('div');
  controls.id = 'share-controls';
  Object.assign(controls.style, {position: 'absolute', right: '8px', top: '8px', display: 'none', gap: '8px'});
  [['Share', share], ['Save', save]].forEach(([label, act]) => {
    const button = document.createElement('button');
    button.textContent = label;
    button.title = label === 'Share' ? 'Copy a link to this match (F2)' : 'Download this match (Shift+F2)';
    Object.assign(button.style, {font: '14px monospace', color: '#fff', background: '#333', border: '1px solid #777',
                                 padding: '6px 10px'});
    button.addEventListener('click', event => {
      event.stopPropagation();
      act();
      window.focus();
    });
    controls.append(button);
  });
  let controlsTimer = null;
  window.addEventListener('pointermove', () => {
    controls.style.display = 'flex';
    clearTimeout(controlsTimer);
    controlsTimer = setTimeout(() => { controls.style.display = 'none'; }, 3000);
  });
  document.body.append(line, controls);

  Object.assign(window.turfwick, {
    recording,
    linkOf,
    replaying: () => Module._turfwick_replaying() === 1,
    replayEnded: () => Module._turfwick_replay_ended() === 1,
    notice: () => (line.hidden ? '' : line.textContent),
  });
})();
