// The page around the program: loading, the start overlay, the picture, the
// text console, the keys, the sound output, the player's controls on the
// viewer's timeline, full screen, screenshots, the embed API and the end. The
// program's page host (platform/web/host_web.cpp) calls Module.web; a seek
// backwards starts a new instance of the program with the timeline's state
// (platform/web/process_page.cpp), in the same canvas, panel and sound output.
//
// URL parameters: setup (the manual sound menu), blaster=VALUE (default the
// Sound Blaster 16, "A220 I5 D1"), silent (no sound card), screenshot=raw
// (screenshots of 320 x 200 rather than 1600 x 1200), t=SECONDS or
// t=CHAPTER (opens paused there behind the start overlay), loop (the show
// again and again), autoplay (starts without the overlay; muted until a
// click where the browser wants one), and for tests the
// stand-in's settings: display, clock, pace, keys, trace, failalloc, input
// (what standard input holds; it then ends), drop=FILE (a data file taken out
// of the package), rate (the audio rate asked of the browser), autostart
// (start without waiting for a gesture), snap=N,... (canvas read back at
// those frames shown), shot=N (a screenshot of frame shown N), pcm=FRAMES (the first frames the program
// mixed since it started or last went to a place of the show, kept for
// tests).
'use strict';

(function () {
  const params = new URLSearchParams(location.search);
  const $ = (id) => document.getElementById(id);
  const stage = $('stage'), canvas = $('screen'), panel = $('console'), textScreen = $('text'), overlay = $('overlay');
  const overlayText = $('overlay-text'), barFill = $('bar-fill'), message = $('message');
  const ended = $('ended'), endedText = $('ended-text');
  const fullButton = $('full'), shotButton = $('shot'), againButton = $('again');
  const player = $('player'), controls = $('controls'), note = $('note');
  // The VGA's retrace rate, and frames (from 1) as seconds, as the timeline
  // counts them (platform/timeline.h).
  const retraceHz = 25175000 / (800 * 449);
  const frameSeconds = (f) => Math.max(0, f - 1) / retraceHz;
  const frameAtSeconds = (s) => Math.floor(s * retraceHz + 1e-9) + 1;
  // Seconds that frameAtSeconds takes back to frame `f`: its start, rounded
  // up to the millisecond (a frame lasts some 14 ms).
  const secondsOfFrame = (f) => Math.ceil(frameSeconds(f) * 1000 - 1e-6) / 1000;
  // The note by the panel says how the page opens the manual sound setup.
  $('console-note').hidden = params.has('setup');

  // What tests read back (stdout and stderr as the program wrote them).
  const state = {
    phase: 'loading', exitCode: null, stdout: '', stderr: '', trace: null, messages: [],
    presents: 0, snaps: [], shots: [], firstFrameMs: null, startedAt: null, endedAt: null,
    audio: { rate: 0, pushed: 0, underruns: 0, underrunAt: [], maxQueuedMs: 0, kind: null, refused: false,
      suspended: false }, pcm: null,
    // The player: the events posted (as the embed API posts them), the
    // program's instances started, the timeline as last read, the last link
    // copied, the service worker's state, the frame of every picture shown.
    events: [], instances: 0, timeline: null, link: null, offline: null, frames: [],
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
    ['keys', 'TESSALY_KEYS'], ['failalloc', 'TESSALY_FAIL_ALLOC'], ['screenshot', 'TESSALY_SHOT'], ['t', 'TESSALY_START']];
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
    // Tab moves the focus (to the controls and back), never a key of the show.
    if (state.phase !== 'running' || e.key === 'Tab') return;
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
    // The window's timeline keys are the page's in the show, wherever the
    // focus is but on the position, whose own keys come first; Space and K
    // pause only on the controls, whose keys (Enter on a button, the arrows
    // of the position and the volume) are never the show's.
    if (e.target === volumeSlider && rangeKeys.has(e.key)) return;
    if ((e.target === position && positionKey(e)) || timelineKey(e)) {
      e.preventDefault();
      return;
    }
    if (controls.contains(e.target)) {
      if (pauseKey(e)) e.preventDefault();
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

  // Full screen: the picture with the controls over it, which hide while the
  // show plays and the mouse rests, and come back when it moves.
  function toggleFullScreen() {
    if (document.fullscreenElement) document.exitFullscreen();
    else if (player.requestFullscreen) player.requestFullscreen().catch(() => {});
  }
  fullButton.addEventListener('click', toggleFullScreen);
  canvas.addEventListener('dblclick', toggleFullScreen);
  let idleTimer = 0;
  function wake() {
    player.classList.remove('idle');
    clearTimeout(idleTimer);
    idleTimer = setTimeout(() => {
      if (document.fullscreenElement === player && !shown.paused && !controls.contains(document.activeElement))
        player.classList.add('idle');
    }, 2500);
  }
  document.addEventListener('fullscreenchange', () => {
    player.classList.toggle('full', document.fullscreenElement === player);
    fullButton.textContent = document.fullscreenElement === player ? 'Leave full screen' : 'Full screen';
    wake();
    layout();
  });
  player.addEventListener('mousemove', wake);
  player.addEventListener('pointerdown', wake);
  controls.addEventListener('focusin', wake);
  // A click on the picture gives the keys back to the show.
  stage.addEventListener('pointerdown', () => { if (overlay.hidden) canvas.focus({ preventScroll: true }); });

  // ---- sound ----
  let audioCtx = null, audioSink = null, audioQueueFallback = null;
  let posted = 0, audioOpen = false, audioPaused = true, audioLost = false;
  // The queue's length by the audio clock: the clock's frame at which what
  // was pushed runs out (while playing), the frames held at a pause.
  let queueEnd = 0, queueHeld = 0;
  const pcmFrames = Number(params.get('pcm') || 0);
  let pcmParts = [], pcmHave = 0;
  // Kept again from the next push (an instance started, a seek done); not
  // while a seek is on its way.
  let pcmWait = false;
  function pcmAfresh(wait) {
    pcmParts = [];
    pcmHave = 0;
    pcmWait = wait;
    delete state.pcm;
    state.pcm = null;
  }
  // The output's volume (the mute button and the volume slider).
  let gainNode = null, muted = false, volume = 1;
  // While the browser keeps the sound suspended (no gesture yet), the music
  // is mixed on the page's clock and dropped, so that it is where the show
  // is when a click lets it play.
  let audioRunning = false;

  // Starts the browser's sound output. `allowSuspended`: a browser that wants
  // a gesture first keeps the output, suspended until one comes; otherwise
  // the show plays without sound.
  async function startAudio(allowSuspended = false) {
    if (audioCtx) return;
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
    audioCtx.onstatechange = () => {
      if (!audioCtx) return;
      if (audioCtx.state === 'closed') audioLost = true;
      const running = audioCtx.state === 'running';
      if (running === audioRunning) return;
      // The queue is counted on the other clock from now on, and starts empty.
      audioRunning = running;
      state.audio.suspended = !running;
      if (audioSink) audioSend({ type: 'flush' });
      queueEnd = clockFrame();
      queueHeld = 0;
      if (running && !audioPaused) audioSend({ type: 'pause', paused: false });
      if (running) hideNote('sound');
    };
    try { await Promise.race([audioCtx.resume(), new Promise((r) => setTimeout(r, 300))]); } catch (err) { /* below */ }
    audioRunning = audioCtx.state === 'running';
    state.audio.suspended = !audioRunning;
    if (!audioRunning && !allowSuspended) {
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
        audioSink.connect(outputGain());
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
    audioSink.connect(outputGain());
    state.audio.kind = 'scriptprocessor';
  }
  function outputGain() {
    gainNode = audioCtx.createGain();
    gainNode.gain.value = muted ? 0 : volume * volume;
    gainNode.connect(audioCtx.destination);
    return gainNode;
  }
  function setVolume(v, mute) {
    volume = Math.min(1, Math.max(0, v));
    muted = mute;
    if (gainNode) gainNode.gain.value = muted ? 0 : volume * volume;
    muteButton.setAttribute('aria-pressed', String(muted));
    volumeSlider.value = String(Math.round(volume * 100));
    volumeSlider.setAttribute('aria-valuetext', muted ? 'muted' : Math.round(volume * 100) + ' %');
  }
  // A gesture lets suspended sound play.
  function wantSound() {
    if (audioCtx && audioCtx.state === 'suspended') audioCtx.resume().catch(() => {});
  }
  function audioSend(message, transfer) {
    if (audioQueueFallback) audioQueueFallback.take(message);
    else audioSink.port.postMessage(message, transfer || []);
  }

  // The audio clock's frame now. The worklet's reports come as messages, which
  // the page's thread takes only between its tasks, late while it is busy; the
  // clock reads true at any moment.
  function clockFrame() {
    if (!audioRunning) return Math.round((performance.now() / 1000) * audioCtx.sampleRate);
    return Math.round(audioCtx.currentTime * audioCtx.sampleRate);
  }
  function queuedNow() {
    // The fallback's queue is on this thread: its count is true.
    if (audioQueueFallback && audioRunning) return audioQueueFallback.queued;
    return audioPaused ? queueHeld : Math.max(0, queueEnd - clockFrame());
  }

  // ---- what the program's host calls ----
  const web = {
    open() {
      // A new instance after a seek opens the picture the last one left open.
      if (graphics) return;
      state.openedAt = performance.now();
      state.presentsAtOpen = state.presents;
      graphics = true;
      showScreen(true);
    },
    // The instance ends for a new one that starts from `saved`, the
    // timeline's state (a seek backwards).
    restart(saved) {
      restartState = saved;
    },
    close() {
      if (graphics) {
        state.closedAt = performance.now();
        state.presentsAtClose = state.presents;
      }
      graphics = false;
      showScreen(false);
    },
    present(heap, rgba, screen, dac, shownFrame, chapter, paused) {
      const n = ++state.presents;
      presented(shownFrame, chapter, paused !== 0);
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
      if (pcmHave < pcmFrames && !pcmWait) {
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
      // Suspended: mixed in time and dropped (see audioRunning).
      if (audioRunning) audioSend({ type: 'data', samples }, [samples.buffer]);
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
    // Compiled once: every instance of the program (one a seek backwards)
    // is made from it.
    const compiled = await WebAssembly.compile(wasm);
    return { compiled, data };
  }

  // ---- the runs of the program: instances, one after another ----
  let restartState = null;   // the state the ending instance asked to start from
  let live = false;          // an instance is running and takes calls
  let stdoutBytes = [], stderrBytes = [], traceParts = [];
  const decoder = new TextDecoder('latin1');
  let stderrLine = '';
  // Standard error reaches the panel a line at a time, in the page's words.
  const flushStderr = () => {
    if (stderrLine) consoleWrite(inPageWords(stderrLine));
    stderrLine = '';
  };

  // A run of the program from its start: `at` is a place to open paused at
  // (the t parameter's text, or a frame), or null for the show's start.
  function run(at = null) {
    state.phase = 'running';
    state.startedAt = performance.now();
    state.presents = 0;
    ended.hidden = true;
    consoleClear();
    cursorShown = false;
    showScreen(false);
    graphics = false;
    keyQueue = [];
    stdoutBytes = [];
    stderrBytes = [];
    traceParts = [];
    shown = { frame: 0, chapter: -1, paused: false };
    timeline = null;
    wanted = { paused: at !== null, since: 0 };
    pending = null;
    startInstance(null, at);
  }

  // One instance of the program: a fresh start (`resume` null) or the next
  // one after a seek backwards, from the timeline's state.
  function startInstance(resume, at) {
    ++state.instances;
    pcmAfresh(false);
    const env = {};
    const blaster = params.has('silent') ? null : params.has('blaster') ? params.get('blaster') : 'A220 I5 D1';
    for (const [param, name] of settingParams) {
      if (params.has(param) && param !== 't') env[name] = params.get(param);
    }
    if (at !== null) {
      env.TESSALY_START = typeof at === 'number' ? String(secondsOfFrame(at)) : at;
      env.TESSALY_PAUSED = '1';
    }
    if (looping) env.TESSALY_LOOP = '1';
    if (resume !== null) {
      env.TESSALY_RESUME = resume;
      // What the last instance had queued is not heard: the new one goes on
      // from where the show went.
      if (audioSink) audioSend({ type: 'flush' });
      if (audioCtx) queueEnd = clockFrame();
      queueHeld = 0;
    }
    if (params.has('trace')) env.TESSALY_TRACE = '/trace.txt';
    const mod = {
      web,
      instantiateWasm(imports, receive) {
        WebAssembly.instantiate(loaded.compiled, imports).then((instance) => receive(instance, loaded.compiled),
          (err) => { state.phase = 'failed'; showMessage('The program could not start: ' + err.message); });
        return {};
      },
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
        live = true;
      },
      onExit(code) {
        live = false;
        if (params.has('trace')) {
          try { traceParts.push(mod.FS.readFile('/trace.txt', { encoding: 'utf8' })); } catch (err) { /* none */ }
        }
        module = null;
        if (restartState !== null && state.phase === 'running') {
          const saved = restartState;
          restartState = null;
          // Once this instance's stack is gone.
          setTimeout(() => startInstance(saved, null), 0);
          return;
        }
        finish(code);
      },
      onAbort(what) {
        live = false;
        state.phase = 'failed';
        showMessage('The program stopped with an error: ' + what);
      },
      print() {},
      printErr() {},
    };
    createTessaly(mod).then((m) => { if (module === mod) module = m; }, (err) => {
      state.phase = 'failed';
      showMessage('The program could not start: ' + err.message);
    });
    module = mod;
  }

  function finish(code) {
    if (state.phase !== 'running') return;
    state.phase = 'ended';
    state.exitCode = code;
    state.endedAt = performance.now();
    flushStderr();
    showCursor(false);
    state.stdout = decoder.decode(new Uint8Array(stdoutBytes));
    state.stderr = decoder.decode(new Uint8Array(stderrBytes));
    if (params.has('trace')) state.trace = traceParts.join('');
    // The original always ends with exit code 1, whether the show ran to
    // its end or stopped with a message on the way.
    endedText.textContent = code === 1 ? 'The show has ended. The original always ends with exit code 1.'
      : 'The program ended with exit code ' + code + '.';
    ended.hidden = false;
    emit('ended');
    showControls();
  }

  // ---- the viewer's timeline: where the show stands, and the asking ----
  let shown = { frame: 0, chapter: -1, paused: false };   // as the last frame shown
  let timeline = null;     // WebTimeline's answer, read last
  let chapterNames = [];
  // What the viewer wants: paused or playing (the program is asked again
  // while a frame shown says otherwise, as a request made while it replays
  // is not taken).
  let wanted = { paused: false, since: 0 };
  // A move asked for (a seek, a step, a chapter): done with the next frame
  // shown; one at a time, the latest asked meanwhile kept for after it.
  let pending = null, queued = null;
  let hiddenPaused = false, learning = false;

  // Asks the program's timeline (WebTimelineDo, by the number of the action
  // among WebTimelineActions); false when no instance takes it. Called
  // straight rather than through ccall, which would hold the runtime alive
  // past the program's exit when called while it sleeps.
  let actionNumbers = null;
  function ask(action, value = 0) {
    if (!live || !module || !module._WebTimelineDo) return false;
    if (!actionNumbers) actionNumbers = module.UTF8ToString(module._WebTimelineActions()).split(',');
    const n = actionNumbers.indexOf(action);
    return n >= 0 && module._WebTimelineDo(n, value) === 1;
  }
  function readTimeline() {
    if (!live || !module || !module._WebTimeline) return timeline;
    timeline = JSON.parse(module.UTF8ToString(module._WebTimeline()));
    if (timeline.chapters.length) chapterNames = timeline.chapters.map((c) => c.name);
    state.timeline = timeline;
    return timeline;
  }
  const chapterName = (c) => (c >= 0 && c < chapterNames.length ? chapterNames[c] : null);
  const inShow = () => live && graphics && shown.frame > 0;
  function lastFrame() {
    return timeline && timeline.lastFrame ? timeline.lastFrame : 0;
  }

  // Every frame shown: the events, a move done, the wanted pause.
  function presented(frameNow, chapter, paused) {
    const before = shown;
    shown = { frame: frameNow, chapter, paused };
    state.frames.push(frameNow);
    if (!chapterNames.length) readTimeline();
    if (pending) {
      pending = null;
      if (pcmFrames) pcmAfresh(false);
      emit('seeked');
      if (queued !== null) {
        const f = queued;
        queued = null;
        seekFrame(f);
      }
    }
    if (before.frame === 0 || paused !== before.paused) emit(paused ? 'pause' : 'play');
    if (chapter !== before.chapter && chapter >= 0) emit('chapter');
    if (!paused && performance.now() - lastTimeUpdate >= 250) emit('timeupdate');
    if (learning && paused && lastFrameKnown()) {
      learning = false;
      setPaused(false);
    }
    if (paused !== wanted.paused && !pending && performance.now() - wanted.since > 100) {
      wanted.since = performance.now();
      ask(wanted.paused ? 'pause' : 'resume');
    }
    scheduleControls();
  }
  function lastFrameKnown() {
    readTimeline();
    return lastFrame() > 0;
  }

  function setPaused(paused) {
    wanted = { paused, since: performance.now() };
    if (!live) return;
    ask(paused ? 'pause' : 'resume');
    if (!paused) wantSound();
    scheduleControls();
  }
  function togglePause() {
    if (state.phase === 'ready' || waitingGesture) {
      start();
      return;
    }
    if (state.phase === 'ended') {
      run();
      return;
    }
    setPaused(!wanted.paused);
  }
  // A move of the timeline (`action` with `value`), done with the next frame shown.
  function move(action, value = 0) {
    if (!live || !graphics) return;
    if (pending) return;
    if (!ask(action, value)) return;
    pending = { action, value, at: performance.now() };
    if (pcmFrames) pcmAfresh(true);
    if (action === 'step' || action === 'back') wanted = { paused: true, since: performance.now() };
  }
  function seekFrame(f) {
    if (state.phase === 'ended') {
      run(Math.max(1, f));
      return;
    }
    const last = lastFrame();
    f = Math.max(1, Math.round(f));
    if (last) f = Math.min(f, last);
    if (pending) {
      queued = f;
      return;
    }
    if (f === shown.frame && shown.paused) {
      emit('seeked');
      return;
    }
    move('seek', f);
  }
  function seekChapter(c) {
    if (c < 0) return;
    if (state.phase === 'ended') {
      run(chapterNames[c] || null);
      return;
    }
    move('chapter', c);
  }
  function seekSeconds(s) {
    seekFrame(frameAtSeconds(Math.max(0, s)));
  }
  function setSpeed(divisor) {
    const d = divisor === 2 || divisor === 4 ? divisor : 1;
    ask('speed', d);
    showSpeed(d);
  }
  let looping = params.has('loop');
  function setLoop(on) {
    looping = on;
    ask('loop', on ? 1 : 0);
    loopButton.setAttribute('aria-pressed', String(on));
  }
  // The timeline's last frame and every chapter's start are found by a look
  // ahead at the first pause; asked for when the viewer first reaches for the
  // position, the show paused for it and played on after.
  function learn() {
    if (!inShow() || lastFrameKnown() || learning || shown.paused) return;
    learning = true;
    setPaused(true);
  }

  // A move asked that showed no frame (the show already there): done after
  // a while with the program waiting.
  // The controls follow the timeline also while no frame comes (paused).
  setInterval(() => {
    if (pending && live && !restartState && performance.now() - pending.at > 500) {
      pending = null;
      emit('seeked');
    }
    if (live) scheduleControls();
  }, 250);

  // The window's timeline keys (Pause and F5; while paused Left/Right,
  // Page Up/Down, Home/End; Alt+Left/Right, Alt+Page Up/Down, Alt+1/2/4),
  // in the show only.
  const fiveSeconds = Math.round(5 * retraceHz);
  function timelineKey(e) {
    if (!inShow() || e.ctrlKey || e.metaKey) return false;
    if ((e.key === 'Pause' || e.key === 'F5') && !e.altKey) {
      if (!e.repeat) togglePause();
      return true;
    }
    if (e.altKey) {
      const digit = { Digit1: 1, Digit2: 2, Digit4: 4, Numpad1: 1, Numpad2: 2, Numpad4: 4 }[e.code];
      if (digit) setSpeed(digit);
      else if (e.key === 'ArrowLeft') move('seekby', -fiveSeconds);
      else if (e.key === 'ArrowRight') move('seekby', fiveSeconds);
      else if (e.key === 'PageUp') move('previous');
      else if (e.key === 'PageDown') move('next');
      else return false;
      return true;
    }
    if (!shown.paused || e.shiftKey) return false;
    const action = { ArrowLeft: 'back', ArrowRight: 'step', PageUp: 'previous', PageDown: 'next' }[e.key];
    if (action) move(action);
    else if (e.key === 'Home') seekFrame(1);
    else if (e.key === 'End') seekFrame(lastFrame() || 1e9);
    else return false;
    return true;
  }
  // The keys a range moves by (the volume's own, before the timeline's).
  const rangeKeys = new Set(['ArrowLeft', 'ArrowRight', 'ArrowUp', 'ArrowDown', 'Home', 'End', 'PageUp', 'PageDown']);
  function pauseKey(e) {
    if (e.altKey || e.ctrlKey || e.metaKey || !(e.key === ' ' || e.key === 'k' || e.key === 'K')) return false;
    if (!e.repeat) togglePause();
    return true;
  }
  // The position's own keys: the arrows 5 s either way, Page Up/Down the
  // chapters, Home/End the first and last frames.
  function positionKey(e) {
    if (e.altKey || e.ctrlKey || e.metaKey) return false;
    learn();
    if (e.key === 'ArrowLeft' || e.key === 'ArrowDown') move('seekby', -fiveSeconds);
    else if (e.key === 'ArrowRight' || e.key === 'ArrowUp') move('seekby', fiveSeconds);
    else if (e.key === 'PageUp') move('previous');
    else if (e.key === 'PageDown') move('next');
    else if (e.key === 'Home') seekFrame(1);
    else if (e.key === 'End') seekFrame(lastFrame() || 1e9);
    else return false;
    return true;
  }

  // ---- the controls ----
  const playButton = $('play'), backButton = $('frame-back'), stepButton = $('frame-step'), position = $('position');
  const marks = $('marks'), tip = $('tip'), timeText = $('time'), speedButton = $('speed'), loopButton = $('loop');
  const muteButton = $('mute'), volumeSlider = $('volume'), linkButton = $('link'), seekBox = $('seek');
  let dragging = false, controlsPending = false, marksKey = '';
  function clock(seconds) {
    const m = Math.floor(seconds / 60), s = seconds - m * 60;
    return m + ':' + (s < 10 ? '0' : '') + s.toFixed(1);
  }
  // The scale of the position: the show's last frame, or while it is not
  // known yet, the frames seen so far.
  function scaleEnd() {
    const known = timeline ? Math.max(0, ...timeline.chapters.map((c) => c.start)) : 0;
    return lastFrame() || Math.max(2, shown.frame, known);
  }
  function chapterAt(f) {
    let c = -1;
    if (timeline) timeline.chapters.forEach((ch, i) => { if (ch.start && ch.start <= f) c = i; });
    return c;
  }
  function scheduleControls() {
    if (!controlsPending) {
      controlsPending = true;
      requestAnimationFrame(showControls);
    }
  }
  // The controls are brought up to date at every frame shown: a property or
  // attribute is written only when it changes, so that an unchanged control
  // costs the browser no new style, layout or accessibility tree.
  function put(element, key, value) {
    if (element[key] !== value) element[key] = value;
  }
  function putAttribute(element, name, value) {
    if (element.getAttribute(name) !== value) element.setAttribute(name, value);
  }
  function showControls() {
    controlsPending = false;
    if (live) readTimeline();
    const running = state.phase === 'running' && inShow();
    const paused = state.phase === 'ended' || shown.paused;
    putAttribute(playButton, 'aria-label', paused ? 'Play' : 'Pause');
    put(playButton.firstElementChild, 'textContent', paused ? '\u25B6' : '\u2759\u2759');
    put(playButton, 'disabled', !(running || waitingGesture || ['ready', 'ended'].includes(state.phase)));
    put(backButton, 'disabled', !(running && shown.paused));
    put(stepButton, 'disabled', !(running && shown.paused));
    const end = scaleEnd();
    put(position, 'disabled', !(running || state.phase === 'ended'));
    put(position, 'max', String(end));
    if (!dragging) put(position, 'value', String(Math.max(1, shown.frame)));
    const f = Math.max(1, Number(position.value));
    const name = chapterName(chapterAt(f));
    const total = lastFrame() ? ' of ' + clock(frameSeconds(lastFrame())) : '';
    putAttribute(position, 'aria-valuetext', clock(frameSeconds(f)) + total + (name ? ', ' + name : ''));
    put(timeText, 'textContent',
      clock(frameSeconds(Math.max(1, shown.frame))) + (lastFrame() ? ' / ' + clock(frameSeconds(lastFrame())) : ''));
    if (timeline) {
      showSpeed(timeline.speed);
      putAttribute(loopButton, 'aria-pressed', String(timeline.loop));
      const key = end + ':' + timeline.chapters.map((c) => c.start).join(',');
      if (key !== marksKey) {
        marksKey = key;
        marks.replaceChildren(...timeline.chapters.filter((c) => c.start > 0).map((c) => {
          const m = document.createElement('span');
          m.style.left = ((100 * (c.start - 1)) / Math.max(1, end - 1)) + '%';
          m.dataset.name = c.name;
          return m;
        }));
      }
    }
  }
  playButton.addEventListener('click', togglePause);
  backButton.addEventListener('click', () => move('back'));
  stepButton.addEventListener('click', () => move('step'));
  position.addEventListener('pointerdown', () => { dragging = true; learn(); });
  window.addEventListener('pointerup', () => { dragging = false; });
  position.addEventListener('focus', learn);
  seekBox.addEventListener('pointerenter', learn);
  // Dragging: the picture follows, one seek at a time; the drop seeks only
  // where the drag had not asked yet.
  let dragAsked = 0;
  position.addEventListener('input', () => {
    dragAsked = Number(position.value);
    seekFrame(dragAsked);
  });
  position.addEventListener('change', () => {
    dragging = false;
    if (Number(position.value) !== dragAsked) seekFrame(Number(position.value));
    scheduleControls();
  });
  seekBox.addEventListener('pointermove', (e) => {
    const r = position.getBoundingClientRect();
    const x = Math.min(1, Math.max(0, (e.clientX - r.left) / r.width));
    const f = Math.round(1 + x * (scaleEnd() - 1));
    const name = chapterName(chapterAt(f));
    tip.textContent = clock(frameSeconds(f)) + (name ? ' \u00b7 ' + name : '');
    tip.style.left = (x * 100) + '%';
    tip.hidden = false;
  });
  seekBox.addEventListener('pointerleave', () => { tip.hidden = true; });
  // The speed button goes 1, 1/2, 1/4 and round again.
  let speedShown = 1;
  function showSpeed(d) {
    speedShown = d;
    const text = d === 1 ? '1' : '1/' + d;
    put(speedButton, 'textContent', 'Speed ' + text);
    putAttribute(speedButton, 'aria-label', 'Speed ' + text);
  }
  speedButton.addEventListener('click', () => setSpeed(speedShown === 1 ? 2 : speedShown === 2 ? 4 : 1));
  loopButton.addEventListener('click', () => setLoop(!looping));
  loopButton.setAttribute('aria-pressed', String(looping));
  muteButton.addEventListener('click', () => { setVolume(volume, !muted); wantSound(); });
  volumeSlider.addEventListener('input', () => setVolume(Number(volumeSlider.value) / 100, false));
  setVolume(1, false);
  linkButton.addEventListener('click', copyLink);

  // "Copy link to this moment": the page's address with t= the frame shown.
  function copyLink() {
    const url = new URL(location.href);
    url.searchParams.delete('autoplay');
    url.searchParams.set('t', String(secondsOfFrame(Math.max(1, shown.frame))));
    state.link = url.href;
    const says = (text) => showNote(text, 'link');
    if (navigator.clipboard && navigator.clipboard.writeText) {
      navigator.clipboard.writeText(url.href).then(() => says('Link copied: ' + url.href),
        () => says('Copy this link: ' + url.href));
    } else {
      says('Copy this link: ' + url.href);
    }
  }

  // ---- notes over the picture ----
  let noteKind = null, noteTimer = 0;
  function showNote(text, kind, ms = 6000) {
    noteKind = kind;
    note.textContent = text;
    note.hidden = false;
    clearTimeout(noteTimer);
    if (ms) noteTimer = setTimeout(() => hideNote(kind), ms);
  }
  function hideNote(kind) {
    if (noteKind === kind) note.hidden = true;
  }
  note.addEventListener('click', () => { wantSound(); note.hidden = true; });

  // ---- the embed API: events to the parent page, commands from it ----
  const embedded = window.parent !== window;
  let lastTimeUpdate = 0;
  function emit(event, extra = {}) {
    const f = shown.frame;
    const message = { source: 'tessaly', event, frame: f, seconds: Number(frameSeconds(Math.max(1, f)).toFixed(3)),
      chapter: chapterName(shown.chapter), ...extra };
    if (event === 'timeupdate') lastTimeUpdate = performance.now();
    state.events.push(message);
    if (embedded) window.parent.postMessage(message, '*');
    return message;
  }
  window.addEventListener('message', (e) => {
    const m = e.data;
    if (!m || typeof m !== 'object' || m.target !== 'tessaly') return;
    switch (m.command) {
      case 'play':
        if (state.phase === 'ready' || waitingGesture) start(true);
        else setPaused(false);
        break;
      case 'pause':
        setPaused(true);
        break;
      case 'seek':
        if (typeof m.chapter === 'string') seekChapter(chapterNames.indexOf(m.chapter));
        else if (typeof m.chapter === 'number') seekChapter(m.chapter);
        else if (typeof m.seconds === 'number') seekSeconds(m.seconds);
        else if (typeof m.frame === 'number') seekFrame(m.frame);
        break;
      case 'speed': {
        const v = m.value;
        setSpeed(v === 0.5 || v === '1/2' || v === 2 ? 2 : v === 0.25 || v === '1/4' || v === 4 ? 4 : 1);
        break;
      }
      case 'mute':
        setVolume(volume, m.value === undefined ? !muted : Boolean(m.value));
        break;
      case 'state': {
        const hashes = live && module && module._WebShownHashes ? module.UTF8ToString(module._WebShownHashes()).split(' ') : [];
        const answer = { source: 'tessaly', event: 'state', frame: shown.frame,
          seconds: Number(frameSeconds(Math.max(1, shown.frame)).toFixed(3)), chapter: chapterName(shown.chapter),
          paused: shown.paused, lastFrame: lastFrame(), screen: hashes[0] || null, dac: hashes[1] || null };
        if (e.source) e.source.postMessage(answer, '*');
        break;
      }
      default:
        break;
    }
  });

  // ---- a hidden page pauses the show (the timeline's pause: nothing skipped) ----
  document.addEventListener('visibilitychange', () => {
    if (document.hidden) {
      if (state.phase === 'running' && !wanted.paused) {
        hiddenPaused = true;
        setPaused(true);
      }
    } else if (hiddenPaused) {
      hiddenPaused = false;
      setPaused(false);
    }
  });

  // ---- starting ----
  // The page was opened at a moment (t=): the program runs there paused
  // behind the start overlay, which the first gesture takes away.
  let waitingGesture = false;
  async function start(byApi = false) {
    if (waitingGesture) {
      waitingGesture = false;
      overlay.hidden = true;
      overlay.classList.remove('over-frame');
      wantSound();
      setPaused(false);
      return;
    }
    if (state.phase !== 'ready') return;
    state.phase = 'starting';
    overlay.hidden = true;
    await startAudio(byApi);
    if (byApi && state.audio.suspended) showNote('Click for sound.', 'sound', 0);
    run();
  }
  againButton.addEventListener('click', () => {
    if (state.phase !== 'ended') return;
    run();
  });

  // Offline: a service worker keeps the page's files (tessaly-sw.js, made by
  // the build with their version).
  if ('serviceWorker' in navigator && /^https?:$/.test(location.protocol)) {
    navigator.serviceWorker.register('tessaly-sw.js').then(() => navigator.serviceWorker.ready)
      .then(() => { state.offline = 'ready'; }, (err) => { state.offline = 'failed: ' + err.message; });
  }

  layout();
  showControls();
  load().then(async (l) => {
    loaded = l;
    state.phase = 'ready';
    overlayText.textContent = 'Click or press a key to start';
    $('bar').hidden = true;
    emit('ready');
    if (params.has('t')) {
      state.phase = 'starting';
      await startAudio(true);
      waitingGesture = true;
      overlay.classList.add('over-frame');
      overlayText.textContent = 'Click or press a key to play from here';
      run(params.get('t'));
    } else if (params.has('autoplay')) {
      state.phase = 'starting';
      overlay.hidden = true;
      await startAudio(true);
      if (state.audio.suspended) showNote('Click for sound.', 'sound', 0);
      run();
    } else if (params.has('autostart')) {
      start();
    }
  }, (err) => {
    state.phase = 'failed';
    overlayText.textContent = 'The show cannot start.';
    showMessage('The show cannot start: ' + err.message + '.');
  });
  // The starting gesture is the page's, never a key of the show; keys that
  // move the focus (to the controls) start nothing.
  overlay.addEventListener('click', () => start());
  const focusKeys = new Set(['Tab', 'Shift', 'Control', 'Alt', 'Meta']);
  document.addEventListener('keydown', (e) => {
    if (overlay.hidden || focusKeys.has(e.key) || controls.contains(e.target)) return;
    if (state.phase === 'ready' || waitingGesture) {
      e.preventDefault();
      e.stopImmediatePropagation();
      start();
    }
  }, true);
  document.addEventListener('pointerdown', wantSound);
})();
