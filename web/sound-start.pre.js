// SDL's browser audio hands its AudioContext to this helper, which this
// toolchain's runtime lacks. Browsers keep sound off until the player touches
// the page, so the context is resumed on the first touch, click or key.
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
