// The browser's sound: an AudioContext made at the player's first touch (the
// game asks for it then, see engine/sdl/Audio.cpp) with the game's cues mixed
// in an AudioWorklet, off the main thread. Browsers keep sound off until the
// player touches the page, so a context that starts suspended is resumed on
// the next touch, click or key.
function autoResumeAudioContext(ctx, elements) {
  const targets = elements || [document, document.getElementById('canvas')];
  const events = ['pointerdown', 'touchstart', 'touchend', 'mousedown', 'keydown'];
  const resume = () => {
    if (ctx.state !== 'suspended') return;
    ctx.resume().then(() => {
      for (const target of targets) for (const type of events) target && target.removeEventListener(type, resume);
    });
  };
  for (const target of targets) for (const type of events) target && target.addEventListener(type, resume);
}

// The mixer, run on the audio rendering thread: voices of the cues it was
// sent, read with linear interpolation at their pitch, summed at half level
// and clamped, at most 16 at once (a new one drops the oldest).
const towerMixerSource = `
class TowerMixer extends AudioWorkletProcessor {
  constructor() {
    super();
    this.cues = new Map();
    this.voices = [];
    this.mix = new Float32Array(128);
    this.port.onmessage = (e) => {
      const m = e.data;
      if (m.cue !== undefined) {
        this.cues.set(m.cue, m.samples);
      } else if (m.play !== undefined) {
        const s = this.cues.get(m.play);
        if (!s || s.length < 2) return;
        if (this.voices.length >= 16) this.voices.shift();
        this.voices.push({s, pos: 0, step: m.pitch});
      } else if (m.stop) {
        this.voices = [];
      }
    };
  }
  process(inputs, outputs) {
    const out = outputs[0];
    const n = out[0].length;
    if (this.mix.length !== n) this.mix = new Float32Array(n);
    const mix = this.mix;
    mix.fill(0);
    for (const v of this.voices) {
      const s = v.s;
      for (let f = 0; f < n; ++f) {
        const i = Math.floor(v.pos);
        if (i + 1 >= s.length) { v.pos = s.length; break; }
        mix[f] += (s[i] + (s[i + 1] - s[i]) * (v.pos - i)) * 0.5;
        v.pos += v.step;
      }
    }
    this.voices = this.voices.filter((v) => v.pos + 1 < v.s.length);
    for (const channel of out) for (let f = 0; f < n; ++f) channel[f] = Math.max(-1, Math.min(1, mix[f]));
    return true;
  }
}
registerProcessor('tower-mixer', TowerMixer);
`;

// Opens the context and starts loading the mixer; its sample rate, or 0 without sound.
Module.towerAudioOpen = function () {
  const Context = window.AudioContext || window.webkitAudioContext;
  if (!Context || !window.AudioWorkletNode) return 0;
  let ctx;
  try {
    ctx = new Context();
  } catch (e) {
    console.warn('tower: no sound: ' + e);
    return 0;
  }
  const audio = {ctx: ctx, node: null, pending: []};
  Module.towerAudio = audio;
  // Where the page's tests look for the context, as SDL's own audio kept it.
  Module.SDL2 = Module.SDL2 || {};
  Module.SDL2.audioContext = ctx;
  autoResumeAudioContext(ctx);
  const url = URL.createObjectURL(new Blob([towerMixerSource], {type: 'text/javascript'}));
  ctx.audioWorklet.addModule(url).then(() => {
    URL.revokeObjectURL(url);
    audio.node = new AudioWorkletNode(ctx, 'tower-mixer', {numberOfInputs: 0, outputChannelCount: [2]});
    audio.node.connect(ctx.destination);
    for (const m of audio.pending) audio.node.port.postMessage(m);
    audio.pending = [];
  }).catch((e) => console.warn('tower: no sound: ' + e));
  return ctx.sampleRate;
};
// A cue's samples (copied: the game's memory may move), kept until the mixer is there.
Module.towerAudioCue = function (name, samples) {
  const audio = Module.towerAudio;
  if (!audio) return;
  const m = {cue: name, samples: new Float32Array(samples)};
  if (audio.node) audio.node.port.postMessage(m); else audio.pending.push(m);
};
// Plays a cue now; nothing while the mixer is still loading.
Module.towerAudioPlay = function (name, pitch) {
  const audio = Module.towerAudio;
  if (audio && audio.node) audio.node.port.postMessage({play: name, pitch: pitch});
};
Module.towerAudioStop = function () {
  const audio = Module.towerAudio;
  if (audio && audio.node) audio.node.port.postMessage({stop: true});
};
Module.towerAudioClose = function () {
  const audio = Module.towerAudio;
  Module.towerAudio = null;
  if (audio) audio.ctx.close().catch(() => {});
};
