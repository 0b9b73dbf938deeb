// Network play's transport and cards on the page: the browser's own
// WebSocket to a turfwick-server, one line a message each way, and the card
// over the picture (HTML beside the canvas, never in the game's pixels).
// What the lines mean is the game's side (platform/web/net_session.cpp),
// which calls in through Module.turfwickNet* and is called through
// Module._turfwick_net_*.
(() => {
  'use strict';
  const retryMs = [500, 1000, 2000, 3000];  // then every 3 s
  const largestAttempts = 24;               // about 66 s: past the minute a seat is kept

  let socket = null, url = null, attempts = 0, over = false, retryTimer = null;

  // Over the picture, inside it (never over the touch controls beside it),
  // its words wrapped to its width; taps on its words go through to the
  // picture, as if no card were there, only its link and button take them.
  const card = document.createElement('div');
  card.id = 'net-card';
  card.setAttribute('role', 'status');
  card.hidden = true;
  Object.assign(card.style, {position: 'absolute', transform: 'translateX(-50%)', boxSizing: 'border-box',
                             padding: '0.6em 1em', background: 'rgba(0, 0, 0, 0.8)', border: '1px solid #aaa',
                             color: '#fff', font: '16px monospace', textAlign: 'center', overflowWrap: 'anywhere',
                             pointerEvents: 'none'});
  window.addEventListener('turfwick-layout', event => {
    const area = event.detail;
    Object.assign(card.style, {left: `${area.x + area.width / 2}px`, top: `${area.y + 0.06 * area.height}px`,
                               maxWidth: `${0.9 * area.width}px`});
  });
  const cardText = document.createElement('div');
  const invite = document.createElement('div');
  invite.hidden = true;
  invite.style.pointerEvents = 'auto';
  const inviteLink = document.createElement('input');
  inviteLink.id = 'net-invite';
  inviteLink.readOnly = true;
  // The link can be selected and copied by hand: by a long press on a phone.
  Object.assign(inviteLink.style, {width: '32em', maxWidth: 'calc(100% - 0.5em)', boxSizing: 'border-box',
                                   font: '14px monospace', margin: '0.5em 0.25em 0', userSelect: 'text',
                                   webkitUserSelect: 'text', webkitTouchCallout: 'default'});
  const copy = document.createElement('button');
  copy.textContent = 'Copy';
  copy.style.margin = '0.5em 0.25em 0';
  // What became of a Copy that the browser would not do.
  const copyNote = document.createElement('div');
  copyNote.id = 'net-copy-note';
  copyNote.hidden = true;
  Object.assign(copyNote.style, {marginTop: '0.4em', fontSize: '14px'});
  // The Clipboard API only in a secure context (not over plain http to
  // another machine) and only where the browser lets it; the older copy of a
  // selection otherwise; if neither copies, the link stays selected and the
  // card says to copy it by hand.
  const copyBySelection = () => {
    inviteLink.focus();
    inviteLink.setSelectionRange(0, inviteLink.value.length);
    try {
      return document.execCommand('copy');
    } catch (error) {
      return false;
    }
  };
  const copied = done => {
    copy.textContent = done ? 'Copied' : 'Copy';
    copyNote.hidden = done;
    copyNote.textContent = done ? '' : 'The browser did not copy the link: it is selected, copy it by hand.';
    if (done) {
      // The game's keys again: a focused link or button would keep them on the card.
      inviteLink.setSelectionRange(0, 0);
      inviteLink.blur();
    } else {
      inviteLink.focus();
      inviteLink.setSelectionRange(0, inviteLink.value.length);
    }
  };
  copy.addEventListener('click', () => {
    copy.blur();
    const link = inviteLink.value;
    if (navigator.clipboard && navigator.clipboard.writeText)
      navigator.clipboard.writeText(link).then(() => copied(true), () => copied(copyBySelection()));
    else copied(copyBySelection());
  });
  // Keys typed on the card's controls stay there.
  card.addEventListener('keydown', event => event.stopPropagation());
  invite.append(inviteLink, copy, copyNote);
  card.append(cardText, invite);
  document.body.append(card);

  // The card's lines ('' hides it) and, for a host, the link to give; a
  // passing message shows for a few seconds over them.
  let shown = {text: '', link: ''}, flash = null, flashTimer = null;
  function showCard() {
    const text = flash || shown.text, link = flash ? '' : shown.link;
    cardText.textContent = '';
    for (const part of text.split('\n')) cardText.append(Object.assign(document.createElement('div'), {textContent: Module.turfwickShownText(part)}));
    card.hidden = text === '';
    invite.hidden = !link;
    if (link && inviteLink.value !== link) {
      inviteLink.value = link;
      copy.textContent = 'Copy';
      copyNote.hidden = true;
    }
  }
  Module.turfwickNetCard = (text, link) => {
    // A new state of the session is more than a passing message.
    if (text && text !== shown.text) flash = null;
    shown = {text, link};
    showCard();
  };
  Module.turfwickNetFlash = text => {
    flash = text;
    clearTimeout(flashTimer);
    flashTimer = setTimeout(() => { flash = null; showCard(); }, 3000);
    showCard();
  };

  // The page's address as this session would come back to it (a seat's
  // token in its fragment): a reload returns to the seat.
  Module.turfwickNetKeepFragment = fragment => {
    history.replaceState(history.state, '', location.pathname + location.search + fragment);
  };
  // A link opened in this tab that differs only in its fragment (another
  // room, a replay, none) loads nothing by itself: the page is loaded with it,
  // as a visit. The page's own changes (replaceState) are no such change.
  window.addEventListener('hashchange', () => location.reload());
  Module.turfwickNetPageLink = fragment => location.href.split('#')[0] + fragment;
  Module.turfwickNetFragment = () => {
    // A broken %-escape is left as it is: the address then cannot be read, and says so.
    try { return decodeURIComponent(location.hash.slice(1)); } catch (error) { return location.hash.slice(1); }
  };
  Module.turfwickNetDesyncAt = () => {
    const at = new URLSearchParams(location.search).get('desync-at');
    return at === null || !/^[0-9]{1,9}$/.test(at) ? -1 : Number(at);
  };

  function connect() {
    retryTimer = null;
    let opened;
    try {
      opened = new WebSocket(url);
    } catch (error) {
      // Refused at once, and so every time: over https a ws:// address, say.
      over = true;
      const why = location.protocol === 'https:' && url.startsWith('ws:')
          ? 'a page served over https can open only wss:// addresses'
          : `the browser refused to open ${url} (${error.message})`;
      setTimeout(() => withText(why, text => Module._turfwick_net_given_up(text)));
      return;
    }
    socket = opened;
    opened.onopen = () => {
      const first = UTF8ToString(Module._turfwick_net_opened());
      opened.send(first);
    };
    opened.onmessage = event => {
      if (over || socket !== opened) return;
      // Back only once the server answers, and not with a refusal: one that
      // takes the connection and drops it again still runs out of tries.
      if (typeof event.data !== 'string' || !event.data.startsWith('# refused ')) attempts = 0;
      if (typeof event.data !== 'string') {
        Module.turfwickNetLine('# binary message');
        return;
      }
      Module.turfwickNetLine(event.data);
    };
    opened.onclose = event => {
      if (socket !== opened) return;
      socket = null;
      if (over) return;
      if (++attempts > largestAttempts) {
        over = true;
        withText(`the connection to the server was lost (${event.code || 'no answer'})`,
                 text => Module._turfwick_net_given_up(text));
        return;
      }
      Module._turfwick_net_lost(attempts);
      retryTimer = setTimeout(connect, retryMs[Math.min(attempts - 1, retryMs.length - 1)]);
    };
  }

  function withText(text, call) {
    const at = allocateUTF8(text);
    try { call(at); } finally { _free(at); }
  }

  Module.turfwickNetLine = text => withText(text, at => Module._turfwick_net_line(at));
  Module.turfwickNetOpen = serverUrl => {
    url = serverUrl;
    over = false;
    attempts = 0;
    connect();
  };
  Module.turfwickNetSend = text => {
    if (socket && socket.readyState === WebSocket.OPEN) socket.send(text);
  };
  // The session is over: no more lines, no retries.
  Module.turfwickNetClose = () => {
    over = true;
    clearTimeout(retryTimer);
    if (socket) socket.close(1000);
    socket = null;
  };

  // The game's side waits for more of the stream here.
  Module.turfwickNetMore = null;
  Module.turfwickNetWake = () => {
    if (Module.turfwickNetMore) Module.turfwickNetMore();
  };

  // A desync: the page starts again from the stream, in its seat, without
  // the test hook that forced it.
  Module.turfwickNetRestart = () => {
    const query = new URLSearchParams(location.search);
    if (!query.has('desync-at')) return location.reload();  // the same address would only move to its fragment
    query.delete('desync-at');
    const search = query.toString();
    location.replace(location.pathname + (search ? '?' + search : '') + location.hash);
  };

  // What the page's tests read besides page.js's hooks.
  Object.assign(window.turfwick, {
    ticks: () => (Module.calledRun ? Module._turfwick_ticks() : -1),
    netSeat: () => (Module.calledRun ? Module._turfwick_net_seat() : -1),
  });

  // How a network session ended, said in the page's ending line.
  const shownEnd = Module.turfwickEnded;
  Module.turfwickEnded = (status, message) => {
    shownEnd(status, message);
    Module.turfwickNetClose();
    card.hidden = true;
    if (Module.turfwickNetEnding) document.getElementById('ending').textContent = Module.turfwickShownText(Module.turfwickNetEnding);
  };
})();
