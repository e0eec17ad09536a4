'use strict';
// The page around the PC: the canvas, sound, keys, print jobs. The compiled collection
// (farnglocke.js) calls Module.farnglocke; page/pre.js, inside it, mounts the stored files.
(() => {
  const params = new URLSearchParams(location.search);
  const frame = document.getElementById('frame');
  const canvas = document.getElementById('screen');
  const context = canvas.getContext('2d', { alpha: false });
  const image = context.createImageData(canvas.width, canvas.height);
  const status = document.getElementById('status');
  const notice = document.getElementById('notice');
  const muteButton = document.getElementById('mute');

  const keys = [];        // key events the PC has not taken yet
  const held = new Set(); // KeyboardEvent.code of the keys down
  let wake = null;        // ends the PC's current sleep early
  let audio = null;
  let muted = false;
  let nextSoundAt = 0;    // AudioContext time where the next samples go
  let jobCount = 0;

  // How far ahead of the output the samples are placed, and how far they may drift.
  const soundLead = 0.05, soundSlackLow = 0.01, soundSlackHigh = 0.3;

  function show(text) {
    notice.textContent = text;
    notice.hidden = !text;
  }

  function pad(n) { return String(n).padStart(2, '0'); }

  const farnglocke = {
    mono: params.has('mono'),
    firstProgram: params.get('program') || 'spiele',
    screen: '',        // the shown screen as text (the script's `screen` reading)
    programName: '',
    frames: 0,
    soundChunks: 0,    // sample buffers handed to Web Audio
    firstFrameAt: null, // performance.now() of the first picture
    off: false,       // the session has ended
    filesKept: true,

    sleep(ms) {
      return new Promise((resolve) => {
        const done = () => { clearTimeout(timer); wake = null; resolve(); };
        const timer = setTimeout(done, Math.max(0, ms));
        wake = done;
      });
    },
    takeKey() { return keys.length ? keys.shift() : null; },
    present(rgba, r, g, b) {
      image.data.set(rgba);
      context.putImageData(image, 0, 0);
      frame.style.background = `rgb(${r},${g},${b})`;
      if (this.firstFrameAt === null) {
        this.firstFrameAt = performance.now();
        status.textContent = '';
      }
      this.frames++;
    },
    screenText(text) { this.screen = text; },
    program(name) {
      this.programName = name;
      document.title = name ? `FARNGLOCKE \u2013 ${name}` : 'FARNGLOCKE';
    },
    audioRate() { return audio && audio.state === 'running' && !muted ? audio.sampleRate : 0; },
    play(samples) {
      const buffer = audio.createBuffer(1, samples.length, audio.sampleRate);
      const channel = buffer.getChannelData(0);
      for (let i = 0; i < samples.length; i++) channel[i] = samples[i] / 32768;
      const now = audio.currentTime;
      // Starting, run dry or far ahead (the tab slept): begin again a little ahead.
      if (nextSoundAt < now + soundSlackLow || nextSoundAt > now + soundSlackHigh) nextSoundAt = now + soundLead;
      const source = audio.createBufferSource();
      source.buffer = buffer;
      source.connect(audio.destination);
      source.start(nextSoundAt);
      nextSoundAt += buffer.duration;
      this.soundChunks++;
    },
    printJob(text) {
      const d = new Date();
      const name = `DRUCK-${d.getFullYear()}${pad(d.getMonth() + 1)}${pad(d.getDate())}-` +
                   `${pad(d.getHours())}${pad(d.getMinutes())}${pad(d.getSeconds())}` +
                   `${++jobCount > 1 ? '-' + jobCount : ''}.txt`;
      const link = document.createElement('a');
      link.href = URL.createObjectURL(new Blob([text], { type: 'text/plain;charset=utf-8' }));
      link.download = name;
      link.textContent = name;
      const item = document.createElement('li');
      item.append(link, ` (${text.split('\n').length} lines)`);
      document.getElementById('jobs').append(item);
      document.getElementById('printouts').hidden = false;
    },
    ended() {
      this.off = true;
      show('The PC is switched off. Reload the page to start it again.');
    },
    // Set by pre.js: writes the PC's files to the browser's storage; resolves when done.
    sync: () => Promise.resolve(true),
  };
  window.farnglocke = farnglocke;
  window.Module = {
    farnglocke,
    canvas,
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
    onAbort: (what) => show(`The PC stopped: ${what}. Reload the page to start it again.`),
  };

  // Browsers let sound start only after the user has done something.
  function startSound() {
    if (!audio) {
      const Context = window.AudioContext || window.webkitAudioContext;
      if (!Context) return;
      audio = new Context({ latencyHint: 'interactive' });
    }
    if (audio.state === 'suspended') audio.resume();
  }

  function setMuted(on) {
    muted = on;
    muteButton.setAttribute('aria-pressed', String(on));
    muteButton.textContent = on ? 'Sound on' : 'Mute';
  }

  function toggleFullscreen() {
    if (document.fullscreenElement) document.exitFullscreen();
    else if (frame.requestFullscreen) frame.requestFullscreen().catch(() => {});
  }

  function flags(e) {
    let f = '';
    if (e.shiftKey) f += 's';
    if (e.ctrlKey) f += 'c';
    if (e.altKey) f += 'a';
    if (e.getModifierState && e.getModifierState('AltGraph')) f += 'g';
    return f || '-';
  }

  function queue(down, e) {
    keys.push(`${down ? 'd' : 'u'} ${e.code} ${e.key} ${flags(e)}`);
    if (wake) wake();
  }

  function releaseAll() {
    for (const code of held) {
      keys.push(`u ${code} Unidentified -`);
    }
    held.clear();
    if (wake) wake();
  }

  // F11, F12 and the system key are not the PC's: the browser keeps them.
  function browsersKey(e) { return e.code === 'F11' || e.code === 'F12' || e.metaKey; }

  document.addEventListener('keydown', (e) => {
    startSound();
    if (farnglocke.off || e.isComposing || browsersKey(e)) return;
    if (e.target instanceof HTMLButtonElement && (e.key === 'Enter' || e.key === ' ')) return;
    if (e.altKey && e.code === 'Enter' || e.code === 'NumpadEnter' && e.altKey) {
      e.preventDefault();
      if (!e.repeat) toggleFullscreen();
      return;
    }
    if (e.ctrlKey && e.code === 'F8') {
      e.preventDefault();
      if (!e.repeat) setMuted(!muted);
      return;
    }
    e.preventDefault();
    held.add(e.code);
    queue(true, e);
  });
  document.addEventListener('keyup', (e) => {
    if (!held.has(e.code)) return;
    e.preventDefault();
    held.delete(e.code);
    queue(false, e);
  });
  window.addEventListener('blur', releaseAll);
  document.addEventListener('pointerdown', startSound);

  document.getElementById('fullscreen').addEventListener('click', (e) => {
    toggleFullscreen();
    e.currentTarget.blur();
    frame.focus();
  });
  muteButton.addEventListener('click', (e) => {
    startSound();
    setMuted(!muted);
    e.currentTarget.blur();
    frame.focus();
  });
  frame.addEventListener('pointerdown', () => frame.focus());
  frame.focus();
})();
