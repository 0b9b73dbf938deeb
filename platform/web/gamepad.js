// Gamepads through the browser's Gamepad API, as the window's controllers
// (platform/sdl/controller.h): the d-pad or the left stick move in eight
// directions, the south button or Start is Enter, the east button or Back is
// Esc. Every move is a turn in this game, so nothing moves twice by accident:
// the stick moves once as it leaves the centre, by its angle then, and again
// only after coming back; the d-pad moves when a button goes down (a second
// one beside it held makes a diagonal). The browser has no events for a
// gamepad's buttons: the page reads them at each animation frame, only while
// a gamepad is connected.
//
// While a page listens for gamepads, Chromium polls them about sixty times a
// second (some 3 % of a core): the page listens from its start until the
// keyboard or a touch is used with no gamepad connected, and again each time
// it is shown anew.
(() => {
  'use strict';
  // The standard mapping's buttons.
  const south = 0, east = 1, back = 8, start = 9, up = 12, down = 13, left = 14, right = 15;
  const buttonKeys = new Map([[south, 'Enter'], [start, 'Enter'], [east, 'Escape'], [back, 'Escape']]);
  // About 40 % of the stick's travel, as the window's.
  const deadZone = 13000 / 32767;
  const directions = ['ArrowRight', 'PageUp', 'ArrowUp', 'Home', 'ArrowLeft', 'End', 'ArrowDown', 'PageDown'];

  const stickDirection = (x, y) =>
    (Math.hypot(x, y) < deadZone ? null : directions[Math.round(Math.atan2(-y, x) / (Math.PI / 4)) & 7]);

  const seen = new Map();  // gamepad index -> {held: buttons down, stickOut}
  let polling = false;

  const isDown = button => button !== undefined && (typeof button === 'object' ? button.pressed : button > 0.5);

  function read(pad) {
    const before = seen.get(pad.index) || {held: [], stickOut: false};
    const held = Array.from(pad.buttons, isDown);
    const wentDown = index => held[index] && !before.held[index];
    const keys = [];
    buttonKeys.forEach((key, index) => wentDown(index) && keys.push(key));
    if ([up, down, left, right].some(wentDown)) {
      const direction = stickDirection((held[right] ? 1 : 0) - (held[left] ? 1 : 0), (held[down] ? 1 : 0) - (held[up] ? 1 : 0));
      if (direction) keys.push(direction);
    }
    const stick = stickDirection(pad.axes[0] || 0, pad.axes[1] || 0);
    if (stick && !before.stickOut) keys.push(stick);
    seen.set(pad.index, {held, stickOut: stick !== null});
    for (const key of keys) window.turfwickPage.press(key, 'gamepad');
  }

  function poll() {
    const pads = Array.from(navigator.getGamepads ? navigator.getGamepads() : []).filter(pad => pad && pad.connected);
    for (const pad of pads) read(pad);
    polling = pads.length > 0;
    if (polling) requestAnimationFrame(poll);
    else seen.clear();
  }

  function startPolling() {
    if (polling) return;
    polling = true;
    requestAnimationFrame(poll);
  }
  const forget = event => seen.delete(event.gamepad.index);
  let listening = false;
  function listen(wanted) {
    if (wanted === listening) return;
    listening = wanted;
    const change = wanted ? window.addEventListener : window.removeEventListener;
    change.call(window, 'gamepadconnected', startPolling);
    change.call(window, 'gamepaddisconnected', forget);
  }
  listen(true);
  window.addEventListener('turfwick-input', event => {
    if (event.detail !== 'gamepad' && !polling) listen(false);
  });
  document.addEventListener('visibilitychange', () => {
    if (!document.hidden) listen(true);
  });
})();
