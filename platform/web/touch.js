// The page on a touch screen: controls of its own beside the picture, never
// over it (in the side margins in landscape, below the picture in portrait):
// an eight-way pad, Enter and Esc, and small buttons for the page's
// conveniences. A tap on the picture is Enter, in a match a move toward the
// tapped point. Each finger is followed on its own (Pointer Events); a key is
// pressed when a finger comes down, or slides on the pad into another
// direction. The controls hide while a keyboard or gamepad is used and come
// back with a touch.
(() => {
  'use strict';
  const width = 320, height = 200;
  const gap = 12;  // CSS pixels around and between the controls
  const padDeadZone = 0.2;  // of the pad's radius
  const pitchDeadZone = 3;  // game pixels around the ball
  const vibrateMs = 12;
  const toolSize = 40, toolGap = 6, toolSpan = toolSize + toolGap;  // CSS pixels: each tool and the gap after it

  // Counter-clockwise from the right, 45 degrees each, as the controller's.
  const directions = ['ArrowRight', 'PageUp', 'ArrowUp', 'Home', 'ArrowLeft', 'End', 'ArrowDown', 'PageDown'];
  // y grows downwards, as on the screen.
  const directionOf = (x, y) => directions[Math.round(Math.atan2(-y, x) / (Math.PI / 4)) & 7];

  const style = document.createElement('style');
  style.textContent = `
    #touch { position: fixed; inset: 0; pointer-events: none; }
    #touch[hidden] { display: none; }
    #touch > * { position: absolute; pointer-events: auto; box-sizing: border-box; touch-action: none; }
    #touch button { font: bold 16px monospace; color: #fff; background: #223; border: 2px solid #668;
                    border-radius: 12px; padding: 0; }
    #touch button.pressed, #pad.pressed { background: #446; }
    #pad { border-radius: 50%; background: #112; border: 2px solid #668; color: #aac; }
    #pad span { position: absolute; transform: translate(-50%, -50%); font: 16px monospace; }
    #tools { display: flex; flex-wrap: wrap; gap: ${toolGap}px; justify-content: center; align-content: flex-start; }
    #tools button { width: ${toolSize}px; height: ${toolSize}px; border-radius: 8px; }`;
  document.head.append(style);

  const controls = document.createElement('div');
  controls.id = 'touch';
  controls.hidden = true;
  const pad = document.createElement('div');
  pad.id = 'pad';
  ['\u25b6', '\u25e5', '\u25b2', '\u25e4', '\u25c0', '\u25e3', '\u25bc', '\u25e2'].forEach((arrow, n) => {
    const label = document.createElement('span');
    label.textContent = arrow;
    label.style.left = `${50 + 36 * Math.cos(n * Math.PI / 4)}%`;
    label.style.top = `${50 - 36 * Math.sin(n * Math.PI / 4)}%`;
    pad.append(label);
  });
  const button = (id, text, label) => {
    const made = document.createElement('button');
    made.id = id;
    made.textContent = text;
    made.setAttribute('aria-label', label);
    return made;
  };
  const enter = button('enter', 'Enter', 'Enter'), esc = button('esc', 'Esc', 'Esc');
  const tools = document.createElement('div');
  tools.id = 'tools';
  const toolActions = [['help', '?', 'keys card'], ['pause', '\u2016', 'pause'], ['mute', '\u266a', 'mute'],
                       ['volume-down', '\u2212', 'volume down'], ['volume-up', '+', 'volume up'],
                       ['mark-ball', '\u25ce', 'ring the ball']];
  toolActions.forEach(([action, text, label]) => {
    const tool = button(`tool-${action}`, text, label);
    tool.addEventListener('pointerdown', event => {
      event.preventDefault();
      window.turfwickPage.act(action);
    });
    tools.append(tool);
  });
  controls.append(pad, enter, esc, tools);
  document.body.append(controls);

  function press(key, element) {
    window.turfwickPage.press(key, 'touch');
    if (navigator.vibrate) navigator.vibrate(vibrateMs);
    if (element) {
      element.classList.add('pressed');
      setTimeout(() => element.classList.remove('pressed'), 120);
    }
  }

  // --- Where everything stands ----------------------------------------------

  const place = (element, x, y, w, h) =>
    Object.assign(element.style, {left: `${x}px`, top: `${y}px`, width: `${w}px`, height: `${h}px`});

  // The room left to the picture, and the controls placed around it.
  Module.turfwickRoom = (windowWidth, windowHeight) => {
    if (controls.hidden) return {x: 0, y: 0, width: windowWidth, height: windowHeight};
    const short = Math.min(windowWidth, windowHeight);
    const toolsHeight = 2 * toolSpan;  // portrait: a row of tools, and as much again around it
    if (windowWidth > windowHeight) {
      // Landscape: the pad in the left margin, Enter, Esc and the tools in
      // the right one; the picture gives up width if the margins are narrow.
      const natural = (windowWidth - windowHeight * 4 / 3) / 2;
      const margin = Math.floor(Math.max(natural, 0.3 * short + 2 * gap));
      const size = Math.floor(Math.min(margin - 2 * gap, 0.45 * short));
      place(pad, (margin - size) / 2, (windowHeight - size) / 2, size, size);
      const right = windowWidth - margin, buttonWidth = margin - 2 * gap;
      // As many rows of tools as the margin's width needs (three in a
      // narrow one), Esc and Enter below them.
      const columns = Math.max(1, Math.floor((buttonWidth + toolGap) / toolSpan));
      const toolsTall = Math.ceil(toolActions.length / columns) * toolSpan;
      place(tools, right + gap, gap, buttonWidth, toolsTall);
      const buttonHeight = Math.floor(Math.min(size / 2, (windowHeight - toolsTall - 4 * gap) / 2));
      const escTop = Math.max(windowHeight / 2 - gap - buttonHeight, toolsTall + 2 * gap);
      place(esc, right + gap, escTop, buttonWidth, buttonHeight);
      place(enter, right + gap, escTop + buttonHeight + gap, buttonWidth, buttonHeight);
      return {x: margin, y: 0, width: windowWidth - 2 * margin, height: windowHeight};
    }
    // Portrait: the picture at the top, the controls below it.
    const pictureHeight = Math.floor(Math.min(windowWidth * 3 / 4, windowHeight - (0.3 * short + toolsHeight + 3 * gap)));
    const below = windowHeight - pictureHeight;
    const size = Math.floor(Math.min(0.45 * windowWidth, below - toolsHeight / 2 - 3 * gap));
    place(tools, gap, pictureHeight + gap, windowWidth - 2 * gap, toolsHeight / 2);
    const top = pictureHeight + toolsHeight / 2 + 2 * gap, middle = top + (below - toolsHeight / 2 - 2 * gap) / 2;
    place(pad, gap * 2, middle - size / 2, size, size);
    const buttonWidth = Math.floor(Math.min(size, windowWidth - size - 6 * gap)), buttonHeight = Math.floor(size / 2.4);
    place(esc, windowWidth - 2 * gap - buttonWidth, middle - gap / 2 - buttonHeight, buttonWidth, buttonHeight);
    place(enter, windowWidth - 2 * gap - buttonWidth, middle + gap / 2, buttonWidth, buttonHeight);
    return {x: 0, y: 0, width: windowWidth, height: pictureHeight};
  };

  function showControls(shown) {
    if (controls.hidden !== shown) return;
    controls.hidden = !shown;
    Module.turfwickLayOut();
  }
  window.addEventListener('turfwick-input', event => showControls(event.detail === 'touch'));
  window.addEventListener('pointerdown', event => {
    if (event.pointerType === 'touch') showControls(true);
  }, true);
  // No long-press menu, and no selection, anywhere on the page but on a link
  // to copy (net.js's invite), which a person may have to copy by hand.
  window.addEventListener('contextmenu', event => {
    if (!(event.target instanceof HTMLInputElement)) event.preventDefault();
  });
  showControls(window.matchMedia('(pointer: coarse)').matches);

  // --- The pad: each finger on its own ----------------------------------------

  const fingers = new Map();  // pointer id -> the direction it last pressed, or null
  function padDirection(event) {
    const box = pad.getBoundingClientRect(), radius = box.width / 2;
    const x = event.clientX - box.left - radius, y = event.clientY - box.top - radius;
    return Math.hypot(x, y) < padDeadZone * radius ? null : directionOf(x, y);
  }
  pad.addEventListener('pointerdown', event => {
    event.preventDefault();
    pad.setPointerCapture(event.pointerId);
    const direction = padDirection(event);
    fingers.set(event.pointerId, direction);
    if (direction) press(direction, pad);
  });
  pad.addEventListener('pointermove', event => {
    if (!fingers.has(event.pointerId)) return;
    const direction = padDirection(event);
    if (direction && direction !== fingers.get(event.pointerId)) press(direction, pad);
    fingers.set(event.pointerId, direction);
  });
  for (const end of ['pointerup', 'pointercancel', 'lostpointercapture'])
    pad.addEventListener(end, event => fingers.delete(event.pointerId));

  [[enter, 'Enter'], [esc, 'Escape']].forEach(([element, key]) => {
    element.addEventListener('pointerdown', event => {
      event.preventDefault();
      press(key, element);
    });
  });

  // --- Taps on the picture ----------------------------------------------------

  const screen = document.getElementById('screen');
  screen.addEventListener('pointerdown', event => {
    if (event.pointerType === 'mouse') return;
    event.preventDefault();
    const view = window.turfwickPage.view();
    if (view.screen !== 'match') {
      press('Enter');
      return;
    }
    // As the person sees it: in the picture's shown pixels.
    const box = screen.getBoundingClientRect(), across = box.width / width;
    const x = event.clientX - box.left - (view.ball_x + 0.5) * across;
    const y = event.clientY - box.top - (view.ball_y + 0.5) * box.height / height;
    if (Math.hypot(x, y) >= pitchDeadZone * across) press(directionOf(x, y));
  });
})();
