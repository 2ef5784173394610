// The page around the game: what keeps it from starting (told on the page),
// one game per browser (the tab lock), flags from the query string, the safe
// area, what a phone browser must be kept from doing over the canvas, the
// offline cache, and window.tower for tests and tools. (Sound waits for the
// first touch: sound-start.pre.js.)
'use strict';

(function () {
  const canvas = document.getElementById('canvas');
  const status = document.getElementById('status');
  const panel = document.getElementById('panel');
  const panelText = document.getElementById('panel-text');
  const panelButton = document.getElementById('panel-button');
  const params = new URLSearchParams(location.search);

  // A message in place of the game, with at most one button.
  function showPanel(text, buttonText, onClick) {
    if (status.parentNode) status.remove();
    panelText.textContent = text;
    panelButton.hidden = !buttonText;
    panelButton.textContent = buttonText || '';
    panelButton.onclick = onClick || null;
    panel.hidden = false;
  }
  function hidePanel() { panel.hidden = true; }

  let gameStarted = false;
  let failed = false;
  function fail(text) {
    if (failed) return;
    failed = true;
    console.error('tower: ' + text);
    showPanel(text);
  }

  // ---- What the browser must have ----
  if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
    fail('This browser cannot run the game: it has no WebAssembly (it may be turned off).');
    return;
  }
  // The first WebGL context of a browser waits for its GPU process to start,
  // which can take most of a second: a worker asks for one, so the page goes
  // on downloading and starting the game meanwhile, and the game's own
  // context later comes at once. Where a worker cannot say (no OffscreenCanvas,
  // or one without WebGL), the page asks itself, as it must before failing.
  function probeHere() {
    const probe = document.createElement('canvas').getContext('webgl2');
    if (!probe) {
      fail('This browser cannot draw the game: WebGL 2 is missing or turned off.');
      return;
    }
    const lose = probe.getExtension('WEBGL_lose_context');
    if (lose) lose.loseContext();
  }
  let prober = null;
  let proberUrl = '';
  try {
    if (typeof Worker === 'function' && typeof OffscreenCanvas === 'function') {
      const source = 'let ok = false;' +
        'try { ok = !!new OffscreenCanvas(1, 1).getContext("webgl2"); } catch (e) {}' +
        'postMessage(ok);';
      proberUrl = URL.createObjectURL(new Blob([source], {type: 'text/javascript'}));
      prober = new Worker(proberUrl);
    }
  } catch (e) {
    prober = null;
  }
  if (prober) {
    const done = () => {
      prober.terminate();
      URL.revokeObjectURL(proberUrl);
    };
    prober.onmessage = (e) => {
      done();
      if (!e.data) probeHere();
    };
    prober.onerror = (e) => {
      e.preventDefault();
      done();
      probeHere();
    };
  } else {
    probeHere();
    if (failed) return;
  }

  // ---- Flags: the same ones the desktop program takes ----
  // The game checks each value; one it refuses is left out with a warning naming it.
  const args = [];
  for (const key of ['seed', 'autoplay', 'scene', 'device', 'lang']) {
    const value = params.get(key);
    if (value !== null && value !== '') args.push('--' + key, value);
  }
  if (!params.has('device') && matchMedia('(pointer: coarse)').matches) args.push('--device', 'handheld');
  args.push('--size', Math.max(1, innerWidth) + 'x' + Math.max(1, innerHeight));
  // A challenge link: the friend's round is watched as the lobby comes up. The
  // address bar keeps the page without it, so a reload does not watch it again.
  if (location.hash.startsWith('#c=')) {
    args.push('--challenge', location.hash.slice(3));
    history.replaceState(null, '', location.pathname + location.search);
  }
  // Links made here point back at this page.
  if (location.protocol === 'https:' || location.protocol === 'http:') {
    args.push('--page-url', location.origin + location.pathname + location.search);
  }
  let lastChallenge = '';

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
  const ready = new Promise((resolve) => { started = resolve; });

  window.Module = {
    canvas: canvas,
    arguments: args,
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
    towerStarted: () => {
      gameStarted = true;
      if (status.parentNode) status.remove();
      sendSafeArea();
      started();
    },
    // The Challenge button: 1 when the share sheet (or the clipboard) took the link.
    towerShare: (link) => {
      lastChallenge = link;
      if (typeof navigator.share !== 'function') return 0;
      navigator.share({url: link}).catch((e) => console.warn('tower: share: ' + e));
      return 1;
    },
    towerCopy: (link) => {
      lastChallenge = link;
      if (!navigator.clipboard || typeof navigator.clipboard.writeText !== 'function') return 0;
      navigator.clipboard.writeText(link).catch((e) => console.warn('tower: copy: ' + e));
      return 1;
    },
    // Paste code: the clipboard answers later; its text goes to the game as it comes.
    towerPaste: () => {
      if (!navigator.clipboard || typeof navigator.clipboard.readText !== 'function') return 0;
      navigator.clipboard.readText().then(
        (text) => Module.ccall('tower_watch_code', null, ['string'], [text]),
        () => Module.ccall('tower_watch_code', null, ['string'], ['']));
      return 1;
    },
    // The game's own reason for not starting.
    towerFailed: (why) => fail('The game could not start: ' + why),
    onAbort: (what) => fail('The game stopped while loading (' + String(what).slice(0, 200) +
      '). Reload the page to try again.'),
  };
  // A download that breaks before the game runs shows up only as an uncaught error or rejection.
  const downloadBroke = (what) => {
    if (!gameStarted) fail('The game could not be downloaded completely (' + String(what).slice(0, 200) +
      '). Check the connection and reload the page.');
  };
  addEventListener('error', (e) => downloadBroke(e.message));
  addEventListener('unhandledrejection', (e) => downloadBroke(e.reason && (e.reason.message || e.reason)));

  // Resolves once a running sync (and any follow-up) has answered.
  function storageIdle() {
    return new Promise((resolve) => {
      const s = Module.towerStorage;
      if (!s || !s.busy) resolve(); else s.idle.push(resolve);
    });
  }

  window.tower = {
    // Resolves once the first frame is under way.
    ready: ready,
    // The link the Challenge button last shared or copied ('' before it was pressed).
    lastChallenge: () => lastChallenge,
    // The same JSON text as the desktop program's --dump-at-exit.
    dump: () => Module.UTF8ToString(Module._tower_dump()),
    // Plays script commands from the next frame on; resolves when they have all run.
    script: (text) => {
      text = String(text);
      // Every character takes at least one byte.
      if (text.length > 1048576) {
        return Promise.reject(new Error('script: the script holds more than the 1048576 bytes a script may have'));
      }
      Module.towerPendingScript = text;
      const error = Module.ccall('tower_script', 'string', [], []);
      if (error) return Promise.reject(new Error(error));
      return new Promise((resolve, reject) => {
        Module.towerScriptEnded = (e) => {
          Module.towerScriptEnded = null;
          if (e) reject(new Error(e)); else resolve();
        };
      });
    },
    // Storage syncs finished so far, whether one is running, why the last one failed
    // (empty when it worked), and whether anything is kept past the page at all.
    storage: () => {
      const s = Module.towerStorage || {busy: false, done: 0, failed: '', kept: false};
      return {busy: s.busy, done: s.done, failed: s.failed, kept: s.kept};
    },
    // Which of the game's tabs holds the data: 'here', 'elsewhere' or 'asking'.
    tab: () => tabState,
  };

  // ---- One game per browser ----
  // The tab that holds the lock alone reads and writes the stored data. Another
  // tab asks it to let go (BroadcastChannel): it saves, waits for the storage
  // to take it, writes nothing more, and only then lets go.
  const LOCK = 'tower-data';
  const channel = typeof BroadcastChannel === 'function' ? new BroadcastChannel('tower-tabs') : null;
  const hasLocks = !!(navigator.locks && typeof navigator.locks.request === 'function');
  let tabState = 'asking';
  let letGoOfLock = null;
  let onReleased = null;

  function holdLock() {
    tabState = 'here';
    if (!hasLocks) return;
    // Held until this promise resolves, or the tab goes away.
    return new Promise((resolve) => { letGoOfLock = resolve; });
  }

  async function yieldToOtherTab() {
    if (tabState !== 'here') return;
    tabState = 'elsewhere';
    if (!failed) {
      await ready;
      Module._tower_yield();
      await storageIdle();
    }
    // Taking it back means reading what the other tab saved: a fresh load, which asks at once.
    showPanel('The game is playing in another tab', 'Play here', () => {
      try { sessionStorage.setItem('tower-take', '1'); } catch (e) { /* the load asks the usual way */ }
      location.reload();
    });
    if (letGoOfLock) letGoOfLock();
    letGoOfLock = null;
    if (channel) channel.postMessage({type: 'released'});
  }

  if (channel) {
    channel.onmessage = (e) => {
      const m = e.data || {};
      if (m.type === 'take') yieldToOtherTab();
      else if (m.type === 'who' && tabState === 'here') channel.postMessage({type: 'mine'});
      else if (m.type === 'mine' && onMine) onMine();
      else if (m.type === 'released' && onReleased) onReleased();
    };
  }
  let onMine = null;

  function busyElsewhere() {
    tabState = 'elsewhere';
    showPanel('The game is open in another tab', 'Play here', takeOver);
  }

  function takeOver() {
    tabState = 'asking';
    showPanel('Waiting for the other tab to let go…');
    if (channel) channel.postMessage({type: 'take'});
    if (hasLocks) {
      navigator.locks.request(LOCK, () => {
        hidePanel();
        startGame();
        return holdLock();
      });
      return;
    }
    // Without Web Locks: the holder answers once it has let go; a holder that is gone answers nothing.
    const go = () => {
      onReleased = null;
      clearTimeout(timer);
      hidePanel();
      holdLock();
      startGame();
    };
    onReleased = go;
    const timer = setTimeout(go, 8000);
  }

  function acquire() {
    if (hasLocks) {
      navigator.locks.request(LOCK, {ifAvailable: true}, (lock) => {
        if (!lock) {
          busyElsewhere();
          return;
        }
        startGame();
        return holdLock();
      });
      return;
    }
    if (!channel) {
      holdLock();
      startGame();
      return;
    }
    // A tab that holds the data answers "who" at once.
    let answered = false;
    onMine = () => { answered = true; };
    channel.postMessage({type: 'who'});
    setTimeout(() => {
      onMine = null;
      if (answered) {
        busyElsewhere();
      } else {
        holdLock();
        startGame();
      }
    }, 400);
  }

  function startGame() {
    const script = document.createElement('script');
    script.src = 'tower.js';
    script.async = true;
    script.onerror = () => fail('The game could not be downloaded. Check the connection and reload the page.');
    document.body.appendChild(script);
  }

  let takeAtOnce = false;
  try {
    takeAtOnce = sessionStorage.getItem('tower-take') === '1';
    sessionStorage.removeItem('tower-take');
  } catch (e) { /* no session storage: the usual way */ }
  if (takeAtOnce) takeOver(); else acquire();

  if ('serviceWorker' in navigator && location.protocol !== 'file:') {
    addEventListener('load', () => {
      navigator.serviceWorker.register('sw.js').catch((e) => console.warn('tower: no offline cache: ' + e));
    });
  }
})();
