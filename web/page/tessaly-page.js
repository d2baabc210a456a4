// The page around the program: loading, the start overlay, the picture, the
// text console, the keys, the sound output, full screen, screenshots and the
// end. The program's page host (platform/web/host_web.cpp) calls Module.web.
//
// URL parameters: setup (the manual sound menu), blaster=VALUE (default the
// Sound Blaster 16, "A220 I5 D1"), silent (no sound card), screenshot=raw
// (screenshots of 320 x 200 rather than 1600 x 1200), and for tests the
// stand-in's settings: display, clock, pace, keys, trace, failalloc, input
// (what standard input holds; it then ends), drop=FILE (a data file taken out
// of the package), rate (the audio rate asked of the browser), autostart
// (start without waiting for a gesture), snap=N,... (canvas read back at
// those frames shown), shot=N (a screenshot of frame shown N), pcm=FRAMES (the first frames the program
// mixed, kept for tests).
'use strict';

(function () {
  const params = new URLSearchParams(location.search);
  const $ = (id) => document.getElementById(id);
  const stage = $('stage'), canvas = $('screen'), panel = $('console'), textScreen = $('text'), overlay = $('overlay');
  const overlayText = $('overlay-text'), barFill = $('bar-fill'), message = $('message');
  const ended = $('ended'), endedText = $('ended-text');
  const fullButton = $('full'), shotButton = $('shot'), againButton = $('again');
  // The note by the panel says how the page opens the manual sound setup.
  $('console-note').hidden = params.has('setup');

  // What tests read back (stdout and stderr as the program wrote them).
  const state = {
    phase: 'loading', exitCode: null, stdout: '', stderr: '', trace: null, messages: [],
    presents: 0, snaps: [], shots: [], firstFrameMs: null, startedAt: null, endedAt: null,
    audio: { rate: 0, pushed: 0, underruns: 0, underrunAt: [], maxQueuedMs: 0, kind: null, refused: false }, pcm: null,
  };
  window.tessalyState = state;

  function showMessage(text) {
    state.messages.push(text);
    message.textContent = state.messages.join('\n');
    message.hidden = false;
  }

  // ---- the text console: an 80 x 25 screen written by standard output ----
  const rows = 25, cols = 80;
  let lines = [''], cursorRow = 0, cursorCol = 0, escape = null, lineInput = '';
  let drawPending = false;
  // The cursor shows where the next typed character goes, while the program
  // waits for one.
  let cursorShown = false;
  function consoleDraw() {
    drawPending = false;
    const first = Math.max(0, lines.length - rows);
    const shown = lines.slice(first);
    const row = cursorRow - first;
    if (!cursorShown || row < 0 || row >= shown.length) {
      panel.textContent = shown.join('\n');
      return;
    }
    const line = shown[row].padEnd(cursorCol + 1, ' ');
    const cursor = document.createElement('span');
    cursor.className = 'cursor';
    cursor.textContent = line[cursorCol];
    panel.replaceChildren(
      [...shown.slice(0, row), line.slice(0, cursorCol)].join('\n'),
      cursor,
      [line.slice(cursorCol + 1), ...shown.slice(row + 1)].join('\n'));
  }
  function scheduleDraw() {
    if (!drawPending) {
      drawPending = true;
      requestAnimationFrame(consoleDraw);
    }
  }
  function consoleClear() {
    lines = [''];
    cursorRow = 0;
    cursorCol = 0;
  }
  function consoleByte(c) {
    if (escape !== null) {
      escape += String.fromCharCode(c);
      if (/[A-Za-z]$/.test(escape)) {
        if (escape === '[2J') consoleClear();
        else if (escape === '[H') { cursorRow = 0; cursorCol = 0; }
        escape = null;
      }
      return;
    }
    if (c === 27) { escape = ''; return; }
    if (c === 10) {
      ++cursorRow;
      cursorCol = 0;
      if (cursorRow >= lines.length) lines.push('');
      return;
    }
    if (c === 13) { cursorCol = 0; return; }
    if (c === 8) { if (cursorCol > 0) --cursorCol; return; }
    if (cursorCol >= cols) consoleByte(10);
    const line = lines[cursorRow].padEnd(cursorCol, ' ');
    lines[cursorRow] = line.slice(0, cursorCol) + String.fromCharCode(c) + line.slice(cursorCol + 1);
    ++cursorCol;
  }
  function consoleWrite(text) {
    for (let i = 0; i < text.length; ++i) consoleByte(text.charCodeAt(i));
    scheduleDraw();
  }
  function showCursor(on) {
    if (on === cursorShown) return;
    cursorShown = on;
    scheduleDraw();
  }

  // The URL parameters that are settings of the stand-in PC, and the
  // variables the program reads them from. The program names a setting it
  // refuses by its variable; the console panel names the page's parameter.
  const settingParams = [['display', 'TESSALY_DISPLAY'], ['clock', 'TESSALY_CLOCK'], ['pace', 'TESSALY_PACE'],
    ['keys', 'TESSALY_KEYS'], ['failalloc', 'TESSALY_FAIL_ALLOC'], ['screenshot', 'TESSALY_SHOT']];
  function inPageWords(text) {
    for (const [param, name] of settingParams) {
      if (params.has(param)) text = text.replace(new RegExp('\\b' + name + '\\b', 'g'), 'the URL parameter ' + param);
    }
    return text;
  }

  // ---- standard input: the typed line, or the given input of a test ----
  const scripted = params.has('input');
  let input = [];                    // bytes ready for the program
  let inputEnded = false;
  if (scripted) {
    input = Array.from(new TextEncoder().encode(params.get('input')));
    inputEnded = true;
  }
  let freshKeyWanted = false, freshKey = -1;
  // Standard input gives the program one byte a read. The program asks
  // inputState() whether a byte is there before it reads one; a read that
  // took more would leave bytes in the C library's buffer that inputState()
  // no longer sees, and the program would wait for input it already has
  // (a typed "1" and Enter: the "1" read, the Enter waited for).
  let readGave = false;   // the read under way has its byte
  function stdinByte() {
    if (readGave) {
      readGave = false;
      return undefined;     // ends the read with its one byte
    }
    if (input.length) {
      readGave = true;
      return input.shift();
    }
    return inputEnded ? null : undefined;
  }

  // ---- keys: the show's keys as the window gives them ----
  const extended = {
    ArrowUp: 0x48, ArrowDown: 0x50, ArrowLeft: 0x4B, ArrowRight: 0x4D, Home: 0x47, End: 0x4F,
    PageUp: 0x49, PageDown: 0x51, Insert: 0x52, Delete: 0x53, F1: 0x3B, F2: 0x3C, F3: 0x3D, F4: 0x3E,
    F5: 0x3F, F6: 0x40, F7: 0x41, F8: 0x42, F9: 0x43, F10: 0x44, F11: 0x85,
  };
  function keyBytes(e) {
    if (e.key === 'Enter') return [13];
    if (e.key === 'Escape') return [27];
    if (e.key === 'Backspace') return [8];
    if (e.key === 'Tab') return [9];
    if (e.ctrlKey && !e.altKey && /^[a-zA-Z]$/.test(e.key)) return [e.key.toLowerCase().charCodeAt(0) - 96];
    if (e.key in extended) return [0, extended[e.key]];
    if (e.key.length === 1 && !e.ctrlKey && !e.metaKey) {
      const c = e.key.charCodeAt(0);
      if (c < 128) return [c];
    }
    return null;
  }
  let keyQueue = [];
  let graphics = false;   // mode 13h: the canvas shows, keys go to the show

  function onKey(e) {
    if (state.phase !== 'running') return;
    if (e.key === 'Enter' && e.altKey) {
      e.preventDefault();
      if (!e.repeat) toggleFullScreen();
      return;
    }
    if (e.key === 'F12') {
      e.preventDefault();
      if (!e.repeat) screenshot();
      return;
    }
    const bytes = keyBytes(e);
    if (!bytes) return;
    e.preventDefault();
    if (graphics) {
      keyQueue.push(...bytes);
      return;
    }
    if (freshKeyWanted) {
      freshKey = bytes[0] === 13 ? 10 : bytes[0];
      return;
    }
    // The console's line: echoed, edited with Backspace, given on Enter.
    if (scripted) return;
    if (bytes[0] === 13) {
      consoleWrite('\n');
      input.push(...new TextEncoder().encode(lineInput + '\n'));
      lineInput = '';
    } else if (bytes[0] === 8) {
      if (lineInput.length) {
        lineInput = lineInput.slice(0, -1);
        consoleWrite('\b \b');
      }
    } else if (bytes.length === 1 && bytes[0] >= 32) {
      lineInput += String.fromCharCode(bytes[0]);
      consoleWrite(String.fromCharCode(bytes[0]));
    }
  }
  document.addEventListener('keydown', onKey);

  // ---- the picture: 320 x 200 through the DAC, sharp, 4:3, letterboxed ----
  const frame = document.createElement('canvas');
  frame.width = 320;
  frame.height = 200;
  const frameCtx = frame.getContext('2d', { willReadFrequently: params.has('snap') });
  const screenCtx = canvas.getContext('2d');
  let frameDirty = false;
  const snapAt = new Set((params.get('snap') || '').split(',').filter(Boolean).map(Number));
  const shotAt = Number(params.get('shot') || 0);

  function layout() {
    const w = stage.clientWidth, h = stage.clientHeight;
    const boxW = Math.min(w, Math.floor(h * 4 / 3)), boxH = Math.floor(boxW * 3 / 4);
    canvas.style.width = boxW + 'px';
    canvas.style.height = boxH + 'px';
    canvas.style.left = Math.floor((w - boxW) / 2) + 'px';
    canvas.style.top = Math.floor((h - boxH) / 2) + 'px';
    // Whole-number upscale (sharp) to at least the box in device pixels; the
    // browser then scales that smoothly down to the box, so every row of the
    // frame is equally tall and the smoothing costs the page's thread nothing.
    const ratio = window.devicePixelRatio || 1;
    const n = Math.max(1, Math.ceil(Math.max((boxW * ratio) / 320, (boxH * ratio) / 200)));
    if (canvas.width !== 320 * n || canvas.height !== 200 * n) {
      canvas.width = 320 * n;
      canvas.height = 200 * n;
      // Drawn at once, so that whatever the browser sets up for a canvas of
      // this size is done before the show needs it.
      screenCtx.fillRect(0, 0, canvas.width, canvas.height);
    }
    frameDirty = true;
  }
  window.addEventListener('resize', layout);
  // The canvas stays in place under the console panel, which covers the
  // whole stage in text mode, so that the switch to the picture costs the
  // show no time.
  function showScreen(on) {
    textScreen.hidden = on;
    if (on) frameDirty = true;
  }
  function drawScreen() {
    if (frameDirty && graphics) {
      frameDirty = false;
      screenCtx.imageSmoothingEnabled = false;
      screenCtx.drawImage(frame, 0, 0, canvas.width, canvas.height);
    }
    requestAnimationFrame(drawScreen);
  }
  requestAnimationFrame(drawScreen);

  function toggleFullScreen() {
    if (document.fullscreenElement) document.exitFullscreen();
    else if (stage.requestFullscreen) stage.requestFullscreen().catch(() => {});
  }
  fullButton.addEventListener('click', toggleFullScreen);
  canvas.addEventListener('dblclick', toggleFullScreen);

  // ---- sound ----
  let audioCtx = null, audioSink = null, audioQueueFallback = null;
  let posted = 0, audioOpen = false, audioPaused = true, audioLost = false;
  // The queue's length by the audio clock: the clock's frame at which what
  // was pushed runs out (while playing), the frames held at a pause.
  let queueEnd = 0, queueHeld = 0;
  const pcmFrames = Number(params.get('pcm') || 0);
  let pcmParts = [], pcmHave = 0;

  async function startAudio() {
    if (!params.has('blaster') && params.has('silent')) return;
    const Ctx = window.AudioContext || window.webkitAudioContext;
    if (!Ctx) {
      showMessage('This browser has no Web Audio: the show plays without sound.');
      return;
    }
    try {
      const rate = Number(params.get('rate') || 0);
      audioCtx = rate ? new Ctx({ sampleRate: rate }) : new Ctx();
    } catch (err) {
      showMessage('The browser gave no audio output (' + err.message + '): the show plays without sound.');
      audioCtx = null;
      return;
    }
    audioCtx.onstatechange = () => { if (audioCtx && audioCtx.state === 'closed') audioLost = true; };
    try { await Promise.race([audioCtx.resume(), new Promise((r) => setTimeout(r, 300))]); } catch (err) { /* below */ }
    if (audioCtx.state !== 'running') {
      state.audio.refused = true;
      showMessage('The browser did not allow sound to start: the show plays without sound.');
      audioCtx.close();
      audioCtx = null;
      return;
    }
    const onReport = (m) => {
      const mostMs = (m.mostQueued * 1000) / audioCtx.sampleRate;
      if (mostMs > state.audio.maxQueuedMs) state.audio.maxQueuedMs = mostMs;
      // The worklet's own count, late as it may be, moves the end on when it
      // started on the frames later than the clock says.
      if (m.frame !== undefined && !m.paused && !audioPaused) {
        queueEnd = Math.max(queueEnd, m.frame + m.queued + (posted - m.received));
      }
      if (m.underruns > state.audio.underruns) state.audio.underrunAt.push(Math.round(performance.now() - state.startedAt));
      state.audio.underruns = m.underruns;
    };
    if (audioCtx.audioWorklet && !params.has('scriptprocessor')) {
      try {
        await audioCtx.audioWorklet.addModule('tessaly-worklet.js');
        audioSink = new AudioWorkletNode(audioCtx, 'tessaly-output', { numberOfInputs: 0, outputChannelCount: [2] });
        audioSink.port.onmessage = (e) => onReport(e.data);
        audioSink.connect(audioCtx.destination);
        state.audio.kind = 'worklet';
        return;
      } catch (err) {
        audioSink = null;
      }
    }
    // The fallback: the same queue, played from the page's own thread.
    audioQueueFallback = new TessalyQueue();
    audioSink = audioCtx.createScriptProcessor(1024, 0, 2);
    audioSink.onaudioprocess = (e) => {
      audioQueueFallback.render(e.outputBuffer.getChannelData(0), e.outputBuffer.getChannelData(1));
      onReport({ underruns: audioQueueFallback.underruns, mostQueued: audioQueueFallback.mostQueued });
    };
    audioSink.connect(audioCtx.destination);
    state.audio.kind = 'scriptprocessor';
  }
  function audioSend(message, transfer) {
    if (audioQueueFallback) audioQueueFallback.take(message);
    else audioSink.port.postMessage(message, transfer || []);
  }

  // The audio clock's frame now. The worklet's reports come as messages, which
  // the page's thread takes only between its tasks, late while it is busy; the
  // clock reads true at any moment.
  function clockFrame() {
    return Math.round(audioCtx.currentTime * audioCtx.sampleRate);
  }
  function queuedNow() {
    // The fallback's queue is on this thread: its count is true.
    if (audioQueueFallback) return audioQueueFallback.queued;
    return audioPaused ? queueHeld : Math.max(0, queueEnd - clockFrame());
  }

  // ---- what the program's host calls ----
  const web = {
    open() {
      state.openedAt = performance.now();
      state.presentsAtOpen = state.presents;
      graphics = true;
      showScreen(true);
    },
    close() {
      if (graphics) {
        state.closedAt = performance.now();
        state.presentsAtClose = state.presents;
      }
      graphics = false;
      showScreen(false);
    },
    present(heap, rgba, screen, dac) {
      const n = ++state.presents;
      frameCtx.putImageData(new ImageData(new Uint8ClampedArray(heap.buffer, rgba, 320 * 200 * 4), 320, 200), 0, 0);
      frameDirty = true;
      if (state.firstFrameMs === null) state.firstFrameMs = performance.now() - state.startedAt;
      if (snapAt.has(n)) {
        state.snaps.push({
          present: n,
          canvas: Array.from(frameCtx.getImageData(0, 0, 320, 200).data),
          screen: Array.from(heap.subarray(screen, screen + 64000)),
          dac: Array.from(heap.subarray(dac, dac + 768)),
        });
      }
      if (n === shotAt) screenshot();
    },
    nextKey() {
      return keyQueue.length ? keyQueue.shift() : -1;
    },
    // Standard input: 0 nothing yet, 1 a character ready, 2 ended.
    inputState() {
      readGave = false;     // a new read comes next
      const ready = input.length ? 1 : inputEnded ? 2 : 0;
      showCursor(ready === 0);
      return ready;
    },
    // -2: keys come from the given input; -1: none yet; else the key.
    freshKey() {
      if (scripted) return -2;
      if (!freshKeyWanted) {
        freshKeyWanted = true;
        freshKey = -1;
        input = [];
        lineInput = '';
        showCursor(true);
        return -1;
      }
      if (freshKey < 0) return -1;
      freshKeyWanted = false;
      showCursor(false);
      return freshKey;
    },
    audioOpen(wantRate) {
      if (!audioCtx || audioLost) return -1;
      audioOpen = true;
      audioPaused = true;
      queueHeld = 0;
      state.audio.rate = audioCtx.sampleRate;
      return audioCtx.sampleRate;
    },
    audioPause(paused) {
      if (paused !== 0 && !audioPaused) queueHeld = queuedNow();
      if (paused === 0 && audioPaused) queueEnd = clockFrame() + queueHeld;
      audioPaused = paused !== 0;
      audioSend({ type: 'pause', paused: audioPaused });
    },
    audioClose() {
      if (!audioOpen) return;
      audioOpen = false;
      queueHeld = 0;
      audioSend({ type: 'flush' });
    },
    audioLost() {
      return audioLost ? 1 : 0;
    },
    // Frames to push now: up to 48 ms queued.
    audioWanted() {
      if (!audioOpen || audioPaused) return 0;
      const want = Math.round(audioCtx.sampleRate * 0.048) - queuedNow();
      return want >= 256 ? want : 0;
    },
    audioPush(heap16, index, frames) {
      if (params.has('debugaudio')) (state.audio.log = state.audio.log || []).push([Math.round(performance.now() - state.startedAt), frames, queuedNow(), state.presents]);
      const samples = heap16.slice(index, index + frames * 2);
      if (pcmHave < pcmFrames) {
        pcmParts.push(samples.slice());
        pcmHave += frames;
        if (pcmHave >= pcmFrames) {
          // Joined only when it is read (after the show): a copy into a
          // plain array here would hold up the page's thread while the
          // music needs feeding.
          const parts = pcmParts;
          Object.defineProperty(state, 'pcm', {
            enumerable: true,
            configurable: true,
            get() {
              const all = new Int16Array(pcmHave * 2);
              let at = 0;
              for (const part of parts) { all.set(part, at); at += part.length; }
              return Array.from(all.subarray(0, pcmFrames * 2));
            },
          });
        }
      }
      posted += frames;
      state.audio.pushed = posted;
      queueEnd = Math.max(queueEnd, clockFrame()) + frames;
      audioSend({ type: 'data', samples }, [samples.buffer]);
    },
  };

  // ---- screenshots: the window's F12 PNG, downloaded ----
  let module = null;
  function screenshot() {
    if (!module || state.phase !== 'running') return;
    const path = module.UTF8ToString(module._WebScreenshot());
    if (!path) return;
    const bytes = module.FS.readFile(path);
    const name = path.replace(/^.*\//, '');
    state.shots.push({ name, bytes: Array.from(bytes) });
    const url = URL.createObjectURL(new Blob([bytes], { type: 'image/png' }));
    const a = document.createElement('a');
    a.href = url;
    a.download = name;
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(url), 10000);
  }
  shotButton.addEventListener('click', screenshot);

  // ---- loading: the program, its WebAssembly and its data, with a bar ----
  const files = { wasm: 'tessaly.wasm', data: 'tessaly.data' };
  const progress = { wasm: [0, 0], data: [0, 0] };
  function showProgress() {
    let got = 0, total = 0;
    for (const k in progress) { got += progress[k][0]; total += progress[k][1]; }
    const pct = total ? Math.round((100 * got) / total) : 0;
    barFill.style.width = pct + '%';
    $('bar').setAttribute('aria-valuenow', String(pct));
  }
  async function fetchBytes(key) {
    const url = files[key];
    let response;
    try {
      response = await fetch(url);
    } catch (err) {
      throw new Error('could not load ' + url + ' (' + err.message + ')');
    }
    if (!response.ok) throw new Error('could not load ' + url + ' (HTTP ' + response.status + ')');
    // The bar counts the bytes as they are unpacked: of a compressed file,
    // Content-Length is the packed size, and only the page's server says
    // the unpacked one.
    const total = Number((response.headers.get('Content-Encoding') ? response.headers.get('X-Decoded-Length')
      : response.headers.get('Content-Length')) || 0);
    progress[key] = [0, total];
    if (!response.body || !total) {
      const buf = await response.arrayBuffer();
      progress[key] = [buf.byteLength, buf.byteLength];
      showProgress();
      return buf;
    }
    const reader = response.body.getReader();
    const parts = [];
    let got = 0;
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      parts.push(value);
      got += value.length;
      progress[key] = [got, total];
      showProgress();
    }
    const out = new Uint8Array(got);
    let at = 0;
    for (const p of parts) { out.set(p, at); at += p.length; }
    return out.buffer;
  }
  function loadScript(src) {
    return new Promise((resolve, reject) => {
      const s = document.createElement('script');
      s.src = src;
      s.onload = resolve;
      s.onerror = () => reject(new Error('could not load ' + src));
      document.head.appendChild(s);
    });
  }

  let loaded = null;
  async function load() {
    if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function')
      throw new Error('this browser cannot run WebAssembly, which the show needs');
    const [wasm, data] = await Promise.all([fetchBytes('wasm'), fetchBytes('data'), loadScript('tessaly.js')]);
    return { wasm, data };
  }

  // ---- one run of the program ----
  function run() {
    state.phase = 'running';
    state.startedAt = performance.now();
    state.presents = 0;
    ended.hidden = true;
    consoleClear();
    cursorShown = false;
    showScreen(false);
    keyQueue = [];
    let stdoutBytes = [], stderrBytes = [];
    const env = {};
    const blaster = params.has('silent') ? null : params.has('blaster') ? params.get('blaster') : 'A220 I5 D1';
    for (const [param, name] of settingParams) {
      if (params.has(param)) env[name] = params.get(param);
    }
    if (params.has('trace')) env.TESSALY_TRACE = '/trace.txt';
    const decoder = new TextDecoder('latin1');
    // Standard error reaches the panel a line at a time, in the page's words.
    let stderrLine = '';
    const flushStderr = () => {
      if (stderrLine) consoleWrite(inPageWords(stderrLine));
      stderrLine = '';
    };
    const mod = {
      web,
      wasmBinary: loaded.wasm,
      getPreloadedPackage: () => loaded.data,
      arguments: params.has('setup') ? ['-h'] : [],
      noExitRuntime: false,
      preRun: [() => {
        mod.FS.init(
          stdinByte,
          (c) => { if (c !== null) { flushStderr(); stdoutBytes.push(c); consoleWrite(String.fromCharCode(c)); } },
          (c) => {
            if (c === null) return;
            stderrBytes.push(c);
            stderrLine += String.fromCharCode(c);
            if (c === 10) flushStderr();
          });
        for (const k in env) mod.ENV[k] = env[k];
        if (blaster !== null) mod.ENV.BLASTER = blaster;
        else delete mod.ENV.BLASTER;
      }],
      onRuntimeInitialized() {
        for (const name of (params.get('drop') || '').split(',').filter(Boolean)) {
          try { mod.FS.unlink('/data/' + name.replace(/\//g, '')); } catch (err) { /* not there */ }
        }
        mod.FS.chdir('/data');
      },
      onExit(code) { finish(code); },
      onAbort(what) {
        state.phase = 'failed';
        showMessage('The program stopped with an error: ' + what);
      },
      print() {},
      printErr() {},
    };
    function finish(code) {
      if (state.phase !== 'running') return;
      state.phase = 'ended';
      state.exitCode = code;
      state.endedAt = performance.now();
      flushStderr();
      showCursor(false);
      state.stdout = decoder.decode(new Uint8Array(stdoutBytes));
      state.stderr = decoder.decode(new Uint8Array(stderrBytes));
      if (params.has('trace')) {
        try { state.trace = mod.FS.readFile('/trace.txt', { encoding: 'utf8' }); } catch (err) { state.trace = ''; }
      }
      // The original always ends with exit code 1, whether the show ran to
      // its end or stopped with a message on the way.
      endedText.textContent = code === 1 ? 'The show has ended. The original always ends with exit code 1.'
        : 'The program ended with exit code ' + code + '.';
      ended.hidden = false;
      module = null;
    }
    createTessaly(mod).then((m) => { module = m; }, (err) => {
      state.phase = 'failed';
      showMessage('The program could not start: ' + err.message);
    });
    module = mod;
  }

  async function start() {
    if (state.phase !== 'ready') return;
    state.phase = 'starting';
    overlay.hidden = true;
    await startAudio();
    run();
  }
  againButton.addEventListener('click', () => {
    if (state.phase !== 'ended') return;
    state.phase = 'ready';
    state.phase = 'starting';
    run();
  });

  layout();
  load().then((l) => {
    loaded = l;
    state.phase = 'ready';
    overlayText.textContent = 'Click or press a key to start';
    $('bar').hidden = true;
    if (params.has('autostart')) start();
  }, (err) => {
    state.phase = 'failed';
    overlayText.textContent = 'The show cannot start.';
    showMessage('The show cannot start: ' + err.message + '.');
  });
  // The starting gesture is the page's, never a key of the show.
  overlay.addEventListener('click', start);
  document.addEventListener('keydown', (e) => {
    if (state.phase === 'ready' && !overlay.hidden) {
      e.preventDefault();
      start();
    }
  }, true);
})();
