'use strict';
// The page around the PC: the canvas, sound, keys and typed text, touch controls and
// gamepads, notices and help, print jobs. The compiled collection (farnglocke.js) calls
// Module.farnglocke; page/pre.js, inside it, mounts the stored files.
(() => {
  const params = new URLSearchParams(location.search);

  // The collection speaks German; the page's own words are English when the browser
  // prefers English to German.
  const labels = {
    de: {
      fullscreen: 'Vollbild', mute: 'Ton aus', unmute: 'Ton an', pause: 'Pause', resume: 'Weiter',
      loading: 'Lädt…', printJobs: 'Druckaufträge', printView: 'Druckansicht', text: 'Text',
      pages: (n) => (n === 1 ? '1 Seite' : `${n} Seiten`), space: 'Leertaste', keyboard: 'Tastatur',
      screen: 'Der Bildschirm des PCs; hier tippen', typing: 'Eingabe für den PC',
      soundOff: 'Ton aus', soundOn: 'Ton an', volume: (v) => `Lautstärke ${v} %`,
      printed: (name, pages) => `Gedruckt: ${name} (${pages})`,
      printLost: (why) => `Druckauftrag verloren: ${why}`,
      printNotKept: (why) => `Druckauftrag nur bis zum Neuladen da: ${why}`, remove: 'Entfernen',
      off: 'Der PC ist ausgeschaltet. Seite neu laden, um ihn wieder zu starten.',
      stopped: (what) => `Der PC ist stehen geblieben: ${what}. Seite neu laden, um ihn wieder zu starten.`,
      footer: 'FARNGLOCKE · Lizenz: MIT',
      helpTitle: 'Hilfe', helpKeys: 'Tasten der Seite', helpProgram: 'Tasten des Programms',
      helpControls: 'Bedienung', helpParams: 'Adresse',
      hotkeys: [['Ctrl+F1, ?', 'diese Hilfe an/aus'], ['Alt+Enter', 'Vollbild'], ['Ctrl+F8', 'Ton aus/an'],
                ['Ctrl+F7 / Ctrl+F9', 'leiser/lauter'], ['Alt+Pause', 'Pause']],
      controls: [['Touch', 'Steuerkreuz = Pfeiltasten, Leertaste, Enter, Esc, Ziffern; „Tastatur“ öffnet die Bildschirmtastatur'],
                 ['Gamepad', 'Steuerkreuz und linker Stick = Pfeiltasten; A/Start = Enter, B/Back = Esc, X/Y = Leertaste'],
                 ['Umlaute', 'ä ö ü ß kommen an, wie die Tastatur sie tippt (auch über Eingabemethoden)']],
      parameters: [['?program=NAME', 'startet das Programm NAME statt des Menüs (z.B. ?program=knusp)'],
                   ['?mono', 'ein Monochrom-Bildschirm statt des Farbbildschirms']],
    },
    en: {
      fullscreen: 'Full screen', mute: 'Mute', unmute: 'Sound on', pause: 'Pause', resume: 'Resume',
      loading: 'Loading…', printJobs: 'Print jobs', printView: 'Print view', text: 'Text',
      pages: (n) => (n === 1 ? '1 page' : `${n} pages`), space: 'Space', keyboard: 'Keyboard',
      screen: "The PC's screen; type here", typing: 'Input for the PC',
      soundOff: 'Sound off', soundOn: 'Sound on', volume: (v) => `Volume ${v} %`,
      printed: (name, pages) => `Printed: ${name} (${pages})`,
      printLost: (why) => `Print job lost: ${why}`,
      printNotKept: (why) => `Print job kept only until a reload: ${why}`, remove: 'Remove',
      off: 'The PC is switched off. Reload the page to start it again.',
      stopped: (what) => `The PC stopped: ${what}. Reload the page to start it again.`,
      footer: 'FARNGLOCKE · Licence: MIT',
      helpTitle: 'Help', helpKeys: "The page's keys", helpProgram: "The program's keys",
      helpControls: 'Controls', helpParams: 'Address',
      hotkeys: [['Ctrl+F1, ?', 'this help on/off'], ['Alt+Enter', 'full screen'], ['Ctrl+F8', 'sound off/on'],
                ['Ctrl+F7 / Ctrl+F9', 'quieter/louder'], ['Alt+Pause', 'pause']],
      controls: [['Touch', 'd-pad = cursor keys, Space, Enter, Esc, digits; "Keyboard" opens the on-screen keyboard'],
                 ['Gamepad', 'd-pad and left stick = cursor keys; A/Start = Enter, B/Back = Esc, X/Y = Space'],
                 ['Umlauts', 'ä ö ü ß arrive as your keyboard types them (input methods too)']],
      parameters: [['?program=NAME', 'starts the program NAME instead of the menu (e.g. ?program=knusp)'],
                   ['?mono', 'a monochrome display instead of the colour display']],
    },
  };

  function pickLanguage(list) {
    for (const tag of list || []) {
      const primary = String(tag).toLowerCase().split('-')[0];
      if (primary === 'de' || primary === 'en') return primary;
    }
    return 'de';
  }
  const lang = pickLanguage(navigator.languages && navigator.languages.length ? navigator.languages : [navigator.language]);
  const say = labels[lang];
  document.documentElement.lang = lang;

  const $ = (id) => document.getElementById(id);
  const frame = $('frame');
  const canvas = $('screen');
  const typing = $('typing');
  const context = canvas.getContext('2d', { alpha: false });
  const image = context.createImageData(canvas.width, canvas.height);
  const status = $('status');
  const notice = $('notice');
  const toast = $('toast');
  const help = $('help');
  const muteButton = $('mute');
  const pauseButton = $('pause');
  const helpButton = $('help-button');

  for (const element of document.querySelectorAll('[data-label]')) element.textContent = say[element.dataset.label];
  frame.setAttribute('aria-label', say.screen);
  typing.setAttribute('aria-label', say.typing);
  status.textContent = say.loading;

  const keys = [];        // key and text events the PC has not taken yet
  const held = new Set(); // KeyboardEvent.code of the keys down
  let wake = null;        // ends the PC's current sleep early
  let audio = null, gain = null;
  let muted = false;
  let volume = 100;       // percent
  let nextSoundAt = 0;    // AudioContext time where the next samples go
  let toastTimer = null;

  // How far ahead of the output the samples are placed, and how far they may drift.
  const soundLead = 0.05, soundSlackLow = 0.01, soundSlackHigh = 0.3;
  // A notice stays this long on the picture; volume moves in these steps.
  const toastMs = 4000, volumeStep = 10;

  function show(text) {
    notice.textContent = text;
    notice.hidden = !text;
  }

  // A short line over the picture for a few seconds; "PAUSE" stays while paused.
  function flash(text) {
    clearTimeout(toastTimer);
    toastTimer = null;
    farnglocke.notice = text;
    if (!farnglocke.paused) toastTimer = setTimeout(() => { farnglocke.notice = ''; drawToast(); }, toastMs);
    drawToast();
  }
  function drawToast() {
    const text = farnglocke.paused ? 'PAUSE' : farnglocke.notice;
    toast.textContent = text;
    toast.hidden = !text;
    toast.classList.toggle('lasting', farnglocke.paused);
  }

  function pad(n) { return String(n).padStart(2, '0'); }

  const farnglocke = {
    lang,
    mono: params.has('mono'),
    firstProgram: params.get('program') || 'spiele',
    screen: '',        // the shown screen as text (the script's `screen` reading)
    programName: '',
    frames: 0,
    soundChunks: 0,    // sample buffers handed to Web Audio
    firstFrameAt: null, // performance.now() of the first picture
    off: false,       // the session has ended
    paused: false,
    notice: '',       // the notice over the picture, '' when none
    filesKept: true,
    font: null,       // the PC's 8x8 glyphs, set by the module
    printJobs: [],    // {name, text, strikes, pages}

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
        setTimeout(keepOfflineCopy, 0);
      }
      this.frames++;
    },
    screenText(text) { this.screen = text; },
    program(name, keys) {
      this.programName = name;
      this.programKeys = keys || '';
      document.title = name ? `FARNGLOCKE \u2013 ${name}` : 'FARNGLOCKE';
      if (!help.hidden) fillHelp();
    },
    audioRate() { return audio && audio.state === 'running' && !muted && !this.paused ? audio.sampleRate : 0; },
    play(samples) {
      const buffer = audio.createBuffer(1, samples.length, audio.sampleRate);
      const channel = buffer.getChannelData(0);
      for (let i = 0; i < samples.length; i++) channel[i] = samples[i] / 32768;
      const now = audio.currentTime;
      // Starting, run dry or far ahead (the tab slept): begin again a little ahead.
      if (nextSoundAt < now + soundSlackLow || nextSoundAt > now + soundSlackHigh) nextSoundAt = now + soundLead;
      const source = audio.createBufferSource();
      source.buffer = buffer;
      source.connect(gain);
      source.start(nextSoundAt);
      nextSoundAt += buffer.duration;
      this.soundChunks++;
    },
    printJob(text, strikes, pages) {
      const d = new Date();
      const stamp = `DRUCK-${d.getFullYear()}${pad(d.getMonth() + 1)}${pad(d.getDate())}-` +
                    `${pad(d.getHours())}${pad(d.getMinutes())}${pad(d.getSeconds())}`;
      let name = stamp;
      for (let n = 2; this.printJobs.some((j) => j && j.name === name); n++) name = `${stamp}-${n}`;
      const job = { name, text, strikes, pages };
      try {
        listJob(job);
        flash(say.printed(name, say.pages(pages)));
      } catch (e) {
        flash(say.printLost(e.message || String(e)));
        return;
      }
      // Kept in the browser, so that a reload does not lose it.
      printouts.put(job).catch((e) => flash(say.printNotKept(e.message || String(e))));
    },
    ended() {
      this.off = true;
      show(say.off);
    },
    // Set by pre.js: writes the PC's files to the browser's storage; resolves when done.
    sync: () => Promise.resolve(true),
    // The running program's keys, when the module offers them (one line each).
    // The running program's keys as its screens name them, told by the program with its name.
    programHelpLines() {
      return (this.programKeys || '').split('\n').filter((l) => l);
    },
  };
  window.farnglocke = farnglocke;
  window.Module = {
    farnglocke,
    canvas,
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
    onAbort: (what) => show(say.stopped(what)),
  };

  // Browsers let sound start only after the user has done something.
  function startSound() {
    if (!audio) {
      const Context = window.AudioContext || window.webkitAudioContext;
      if (!Context) return;
      audio = new Context({ latencyHint: 'interactive' });
      gain = audio.createGain();
      gain.gain.value = volume / 100;
      gain.connect(audio.destination);
    }
    if (audio.state === 'suspended') audio.resume();
  }

  function setMuted(on) {
    muted = on;
    muteButton.setAttribute('aria-pressed', String(on));
    muteButton.textContent = on ? say.unmute : say.mute;
    flash(on ? say.soundOff : say.soundOn);
  }

  function changeVolume(step) {
    volume = Math.max(0, Math.min(100, volume + step));
    if (gain) gain.gain.value = volume / 100;
    flash(say.volume(volume));
  }

  function setPaused(on) {
    farnglocke.paused = on;
    pauseButton.setAttribute('aria-pressed', String(on));
    pauseButton.textContent = on ? say.resume : say.pause;
    if (on) releaseAll();
    clearTimeout(toastTimer);
    if (!on) farnglocke.notice = '';
    drawToast();
    if (wake) wake();
  }

  function toggleFullscreen() {
    if (document.fullscreenElement) document.exitFullscreen();
    else if ($('stage').requestFullscreen) $('stage').requestFullscreen().catch(() => {});
  }

  function helpRows(title, rows) {
    const section = document.createElement('section');
    const heading = document.createElement('h3');
    heading.textContent = title;
    const table = document.createElement('table');
    for (const row of rows) {
      const tr = table.insertRow();
      for (const cell of Array.isArray(row) ? row : [row]) tr.insertCell().textContent = cell;
    }
    section.append(heading, table);
    return section;
  }
  function fillHelp() {
    const heading = document.createElement('h2');
    heading.textContent = `${say.helpTitle}${farnglocke.programName ? ' \u2013 ' + farnglocke.programName : ''}`;
    help.replaceChildren(heading);
    const program = farnglocke.programHelpLines();
    if (program.length) {
      const pre = document.createElement('pre');
      pre.textContent = program.join('\n');
      const section = document.createElement('section');
      const h = document.createElement('h3');
      h.textContent = say.helpProgram;
      section.append(h, pre);
      help.append(section);
    }
    help.append(helpRows(say.helpKeys, say.hotkeys), helpRows(say.helpControls, say.controls),
                helpRows(say.helpParams, say.parameters));
  }
  function toggleHelp() {
    if (help.hidden) fillHelp();
    help.hidden = !help.hidden;
    helpButton.setAttribute('aria-pressed', String(!help.hidden));
  }

  function flags(e) {
    let f = '';
    if (e.shiftKey) f += 's';
    if (e.ctrlKey) f += 'c';
    if (e.altKey) f += 'a';
    if (e.getModifierState && e.getModifierState('AltGraph')) f += 'g';
    return f || '-';
  }

  function push(event) {
    keys.push(event);
    if (wake) wake();
  }

  function releaseAll() {
    for (const code of held) keys.push(`u ${code} Unidentified -`);
    held.clear();
    if (wake) wake();
  }

  // A key of the page's own controls (touch, gamepad): pressed and released like a real one.
  function virtualKey(down, code, key) {
    if (farnglocke.off || farnglocke.paused) return;
    if (down) held.add(code);
    else if (!held.delete(code)) return;
    push(`${down ? 'd' : 'u'} ${code} ${key} -`);
  }

  // Held controls repeat as a held key does.
  const repeatDelay = 400, repeatEvery = 60;
  const repeating = new Map();
  function holdKey(code, key) {
    if (repeating.has(code)) return;
    startSound();
    virtualKey(true, code, key);
    const state = { timer: null };
    state.timer = setTimeout(function again() {
      virtualKey(true, code, key);
      state.timer = setTimeout(again, repeatEvery);
    }, repeatDelay);
    repeating.set(code, state);
  }
  function letKey(code) {
    const state = repeating.get(code);
    if (!state) return;
    clearTimeout(state.timer);
    repeating.delete(code);
    virtualKey(false, code, 'Unidentified');
  }

  // Named keys that phone keyboards send without a code.
  const namedKeys = new Set(['Enter', 'Backspace', 'Escape', 'Tab', 'ArrowUp', 'ArrowDown', 'ArrowLeft',
                             'ArrowRight', 'Home', 'End', 'PageUp', 'PageDown', 'Insert', 'Delete']);

  // F11, F12 and the system key are not the PC's: the browser keeps them.
  function browsersKey(e) { return e.code === 'F11' || e.code === 'F12' || e.metaKey; }

  document.addEventListener('keydown', (e) => {
    startSound();
    if (farnglocke.off || browsersKey(e)) return;
    // Focus lost to the page itself: the typing field takes it back, so that the text this
    // key makes arrives there.
    if (document.activeElement === document.body) focusTyping();
    if (e.target instanceof HTMLButtonElement && (e.key === 'Enter' || e.key === ' ')) return;
    if (e.altKey && (e.code === 'Enter' || e.code === 'NumpadEnter')) {
      e.preventDefault();
      if (!e.repeat) toggleFullscreen();
      return;
    }
    if (e.ctrlKey && (e.code === 'F1' || e.code === 'F7' || e.code === 'F8' || e.code === 'F9')) {
      e.preventDefault();
      if (e.code === 'F1' && !e.repeat) toggleHelp();
      if (e.code === 'F8' && !e.repeat) setMuted(!muted);
      if (e.code === 'F7') changeVolume(-volumeStep);
      if (e.code === 'F9') changeVolume(volumeStep);
      return;
    }
    if (e.altKey && e.code === 'Pause') {
      e.preventDefault();
      if (!e.repeat) setPaused(!farnglocke.paused);
      return;
    }
    if (e.key === 'Escape' && !help.hidden) {
      e.preventDefault();
      toggleHelp();
      return;
    }
    if (farnglocke.paused) {
      e.preventDefault();
      return;
    }
    // Text an input method, a dead key or a phone's keyboard is making arrives as input
    // events on the typing field: such keys are left to the browser.
    if (e.isComposing || e.key === 'Process' || e.key === 'Dead') return;
    const code = e.code || (namedKeys.has(e.key) ? e.key : '');
    if (!code || e.key === 'Unidentified') return;
    e.preventDefault();
    held.add(code);
    push(`d ${code} ${e.key} ${flags(e)}`);
  });
  document.addEventListener('keyup', (e) => {
    const code = e.code || e.key;
    if (!held.has(code)) return;
    e.preventDefault();
    held.delete(code);
    push(`u ${code} ${e.key} ${flags(e)}`);
  });
  window.addEventListener('blur', releaseAll);
  document.addEventListener('pointerdown', startSound);

  // Typed text no key explains: the typing field collects it and is emptied at once.
  typing.addEventListener('beforeinput', (e) => {
    if (farnglocke.off || farnglocke.paused) return;
    if (e.inputType === 'deleteContentBackward' && !typing.value) {
      e.preventDefault();
      push('d Backspace Backspace -');
      push('u Backspace Backspace -');
    } else if (e.inputType === 'insertLineBreak' || e.inputType === 'insertParagraph') {
      e.preventDefault();
      push('d Enter Enter -');
      push('u Enter Enter -');
    }
  });
  typing.addEventListener('input', (e) => {
    if (e.isComposing) return;
    if (!farnglocke.off && !farnglocke.paused && e.data &&
        (e.inputType === 'insertText' || e.inputType === 'insertReplacementText')) push(`t ${e.data}`);
    typing.value = '';
  });
  typing.addEventListener('compositionend', (e) => {
    if (!farnglocke.off && !farnglocke.paused && e.data) push(`t ${e.data}`);
    typing.value = '';
  });
  typing.addEventListener('blur', () => { typing.inputMode = 'none'; });

  function focusTyping() { typing.focus({ preventScroll: true }); }

  // The print jobs in the browser's storage, until the player removes them.
  const printouts = (() => {
    let opened = null;
    const open = () => opened || (opened = new Promise((resolve, reject) => {
      const request = indexedDB.open('farnglocke-printouts', 1);
      request.onupgradeneeded = () => request.result.createObjectStore('jobs', { keyPath: 'name' });
      request.onsuccess = () => resolve(request.result);
      request.onerror = () => reject(request.error);
    }));
    const run = (mode, work) => open().then((db) => new Promise((resolve, reject) => {
      const transaction = db.transaction('jobs', mode);
      const request = work(transaction.objectStore('jobs'));
      transaction.oncomplete = () => resolve(request.result);
      transaction.onerror = () => reject(transaction.error);
    }));
    return {
      put: (job) => run('readwrite', (store) => store.put(job)),
      all: () => run('readonly', (store) => store.getAll()),
      remove: (name) => run('readwrite', (store) => store.delete(name)),
    };
  })();

  // A job's line below the picture: its print view, its text, and a way to remove it.
  function listJob(job) {
    const id = farnglocke.printJobs.push(job) - 1;
    const view = document.createElement('button');
    view.type = 'button';
    view.textContent = say.printView;
    view.addEventListener('click', () => {
      window.open(`print.html#${id}`, `farnglocke-print-${id}`);
      focusTyping();
    });
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([job.text], { type: 'text/plain;charset=utf-8' }));
    link.download = `${job.name}.txt`;
    link.textContent = `${job.name}.txt`;
    const remove = document.createElement('button');
    remove.type = 'button';
    remove.className = 'remove';
    remove.textContent = say.remove;
    const item = document.createElement('li');
    remove.addEventListener('click', () => {
      printouts.remove(job.name).catch((e) => console.warn('farnglocke: cannot remove the print job', e));
      farnglocke.printJobs[id] = null;
      URL.revokeObjectURL(link.href);
      item.remove();
      $('printouts').hidden = !$('jobs').children.length;
      focusTyping();
    });
    item.append(`${job.name} (${say.pages(job.pages)}) `, view, ' ', link, ' ', remove);
    $('jobs').append(item);
    $('printouts').hidden = false;
  }
  if (window.indexedDB) {
    printouts.all().then((jobs) => {
      for (const job of jobs.sort((a, b) => a.name.localeCompare(b.name))) listJob(job);
    }).catch((e) => console.warn('farnglocke: no stored print jobs', e));
  }

  $('fullscreen').addEventListener('click', () => { toggleFullscreen(); focusTyping(); });
  muteButton.addEventListener('click', () => { startSound(); setMuted(!muted); focusTyping(); });
  pauseButton.addEventListener('click', () => { setPaused(!farnglocke.paused); focusTyping(); });
  helpButton.addEventListener('click', () => { toggleHelp(); focusTyping(); });
  frame.addEventListener('pointerdown', (e) => {
    // The help may be scrolled; elsewhere the picture keeps the focus on the typing field.
    if (help.contains(e.target)) return;
    e.preventDefault();
    focusTyping();
  });
  help.addEventListener('click', () => { toggleHelp(); focusTyping(); });

  // Touch controls, on devices whose pointer is a finger.
  const touch = $('touch');
  const digits = $('digits');
  for (const d of '1234567890') {
    const b = document.createElement('button');
    b.type = 'button';
    b.dataset.code = `Digit${d}`;
    b.dataset.key = d;
    b.textContent = d;
    digits.append(b);
  }
  for (const b of touch.querySelectorAll('button[data-code]')) {
    b.addEventListener('pointerdown', (e) => {
      e.preventDefault();
      b.setPointerCapture(e.pointerId);
      holdKey(b.dataset.code, b.dataset.key);
    });
    for (const type of ['pointerup', 'pointercancel', 'lostpointercapture']) b.addEventListener(type, () => letKey(b.dataset.code));
    b.addEventListener('contextmenu', (e) => e.preventDefault());
  }
  $('keyboard').addEventListener('click', () => {
    typing.inputMode = 'text';
    typing.blur();
    focusTyping();
  });
  const coarse = window.matchMedia('(pointer: coarse)');
  function showTouch() {
    const on = coarse.matches || navigator.maxTouchPoints > 0;
    touch.hidden = !on;
    document.body.classList.toggle('touch', on);
  }
  showTouch();
  if (coarse.addEventListener) coarse.addEventListener('change', showTouch);

  // Gamepads (the standard mapping), as in the window: d-pad and left stick are the cursor
  // keys, A and Start Enter, B and Back Esc, X and Y Space.
  const padButtons = [[12, 'ArrowUp'], [13, 'ArrowDown'], [14, 'ArrowLeft'], [15, 'ArrowRight'],
                      [0, 'Enter'], [9, 'Enter'], [1, 'Escape'], [8, 'Escape'], [2, 'Space'], [3, 'Space']];
  const padKeys = { ArrowUp: 'ArrowUp', ArrowDown: 'ArrowDown', ArrowLeft: 'ArrowLeft', ArrowRight: 'ArrowRight',
                    Space: ' ', Enter: 'Enter', Escape: 'Escape' };
  const stickThreshold = 0.5;
  let padsHeld = new Set();
  let padPolling = false;
  function pollPads() {
    const wanted = new Set();
    let any = false;
    for (const pad of (navigator.getGamepads ? navigator.getGamepads() : [])) {
      if (!pad || !pad.connected) continue;
      any = true;
      for (const [index, code] of padButtons)
        if (pad.buttons[index] && pad.buttons[index].pressed) wanted.add(code);
      const [x = 0, y = 0] = pad.axes;
      if (x < -stickThreshold) wanted.add('ArrowLeft');
      if (x > stickThreshold) wanted.add('ArrowRight');
      if (y < -stickThreshold) wanted.add('ArrowUp');
      if (y > stickThreshold) wanted.add('ArrowDown');
    }
    for (const code of padsHeld) if (!wanted.has(code)) letKey(code);
    for (const code of wanted) if (!padsHeld.has(code)) holdKey(code, padKeys[code]);
    padsHeld = wanted;
    padPolling = any || padsHeld.size > 0;
    if (padPolling) requestAnimationFrame(pollPads);
  }
  window.addEventListener('gamepadconnected', () => {
    if (!padPolling) {
      padPolling = true;
      requestAnimationFrame(pollPads);
    }
  });

  // The offline copy is made once the PC shows its first picture, so that its downloads do
  // not hold up the start.
  function keepOfflineCopy() {
    if (!('serviceWorker' in navigator) || location.protocol === 'file:') return;
    navigator.serviceWorker.register('sw.js').catch((e) => console.warn('farnglocke: no offline copy', e));
  }

  focusTyping();
})();
