// The sound card's output in the page: a queue of 16-bit stereo frames that
// the program pushes (at most about 50 ms ahead) and the audio thread plays.
// The same queue serves the AudioWorklet and the ScriptProcessor fallback.
class TessalyQueue {
  constructor() {
    this.chunks = [];
    this.offset = 0;
    this.underruns = 0;
    this.queued = 0;       // frames in the queue
    this.received = 0;     // frames ever pushed
    this.mostQueued = 0;   // the most it has held
    this.paused = true;
    this.started = false;
  }
  take(message) {
    if (message.type === 'data') {
      this.chunks.push(message.samples);
      this.queued += message.samples.length / 2;
      this.received += message.samples.length / 2;
      if (this.queued > this.mostQueued) this.mostQueued = this.queued;
      this.started = true;
    } else if (message.type === 'pause') {
      this.paused = message.paused;
    } else if (message.type === 'flush') {
      this.chunks = [];
      this.offset = 0;
      this.queued = 0;
      this.started = false;
      this.paused = true;
    }
  }
  // Fills the two channels; counts a quantum short of frames while playing.
  render(left, right) {
    const n = left.length;
    let i = 0;
    if (!this.paused) {
      while (i < n && this.chunks.length) {
        const c = this.chunks[0];
        while (i < n && this.offset < c.length) {
          left[i] = c[this.offset] / 32768;
          right[i] = c[this.offset + 1] / 32768;
          this.offset += 2;
          ++i;
        }
        if (this.offset >= c.length) {
          this.chunks.shift();
          this.offset = 0;
        }
      }
      this.queued -= i;
      if (i < n && this.started) ++this.underruns;
    }
    for (; i < n; ++i) left[i] = right[i] = 0;
  }
}

if (typeof registerProcessor === 'function') {
  class TessalyOutput extends AudioWorkletProcessor {
    constructor() {
      super();
      this.queue = new TessalyQueue();
      this.port.onmessage = (e) => this.queue.take(e.data);
    }
    process(inputs, outputs) {
      const out = outputs[0];
      this.queue.render(out[0], out[1] || out[0]);
      // What the queue holds at the end of this quantum, for the pusher's count.
      this.port.postMessage({ underruns: this.queue.underruns, mostQueued: this.queue.mostQueued,
        queued: this.queue.queued, received: this.queue.received, frame: currentFrame + out[0].length,
        paused: this.queue.paused });
      return true;
    }
  }
  registerProcessor('tessaly-output', TessalyOutput);
}
