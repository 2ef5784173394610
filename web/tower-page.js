// The page around the game: flags from the query string, the safe area, what
// a phone browser must be kept from doing over the canvas, the offline cache,
// and window.tower for tests and tools. (Sound waits for the first touch:
// sound-start.pre.js.)
'use strict';

(function () {
  const canvas = document.getElementById('canvas');
  const status = document.getElementById('status');
  const params = new URLSearchParams(location.search);

  // The same flags the desktop program takes.
  const args = [];
  for (const key of ['seed', 'autoplay', 'scene', 'device']) {
    const value = params.get(key);
    if (value !== null && value !== '') args.push('--' + key, value);
  }
  if (!params.has('device') && matchMedia('(pointer: coarse)').matches) args.push('--device', 'handheld');
  args.push('--size', Math.max(1, innerWidth) + 'x' + Math.max(1, innerHeight));

  // Nothing scrolls, zooms, bounces or opens a menu over the game.
  const stop = (e) => e.preventDefault();
  for (const type of ['touchmove', 'gesturestart', 'gesturechange', 'dblclick', 'contextmenu', 'selectstart']) {
    document.addEventListener(type, stop, {passive: false});
  }
  canvas.addEventListener('touchstart', stop, {passive: false});

  const safeArea = document.getElementById('safe-area');
  function sendSafeArea() {
    if (!gameStarted) return;
    const s = getComputedStyle(safeArea);
    const px = (v) => (parseFloat(v) || 0) * devicePixelRatio;
    Module._tower_set_safe_area(px(s.paddingLeft), px(s.paddingTop), px(s.paddingRight), px(s.paddingBottom));
  }
  addEventListener('resize', sendSafeArea);
  addEventListener('orientationchange', sendSafeArea);

  let started;
  let gameStarted = false;
  const ready = new Promise((resolve) => { started = resolve; });

  window.Module = {
    canvas: canvas,
    arguments: args,
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
    towerStarted: () => {
      gameStarted = true;
      status.remove();
      sendSafeArea();
      started();
    },
  };

  window.tower = {
    // Resolves once the first frame is under way.
    ready: ready,
    // The same JSON text as the desktop program's --dump-at-exit.
    dump: () => Module.UTF8ToString(Module._tower_dump()),
    // Plays script commands from the next frame on; resolves when they have all run.
    script: (text) => {
      const error = Module.ccall('tower_script', 'string', ['string'], [String(text)]);
      if (error) return Promise.reject(new Error(error));
      return new Promise((resolve, reject) => {
        Module.towerScriptEnded = (e) => {
          Module.towerScriptEnded = null;
          if (e) reject(new Error(e)); else resolve();
        };
      });
    },
    // Storage syncs finished so far, and whether one is running.
    storage: () => {
      const s = Module.towerStorage || {busy: false, done: 0};
      return {busy: s.busy, done: s.done};
    },
  };

  if ('serviceWorker' in navigator && location.protocol !== 'file:') {
    addEventListener('load', () => {
      navigator.serviceWorker.register('sw.js').catch((e) => console.warn('tower: no offline cache: ' + e));
    });
  }
})();
