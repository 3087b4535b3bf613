// An answer's steps played one at a time, back or forward, or on their own
// at a speed; it knows nothing of what a step shows. changed() is told
// after every move and every start or stop. timers: setInterval and
// clearInterval (the page's unless given).

// Milliseconds a step, slowest first; the default is the second.
export const speeds = [1400, 700, 350, 150];

export class Replay {
  constructor(changed, timers = globalThis) {
    this.changed = changed;
    this.timers = timers;
    this.total = 0;
    this.at = 0;
    this.every = speeds[1];
    this.timer = null;
  }

  get playing() { return this.timer !== null; }

  // New steps, shown at the last (the answer whole) unless at is given.
  reset(total, at = total) {
    this.stopTimer();
    this.total = total;
    this.at = Math.max(0, Math.min(total, at));
    this.changed();
  }

  goTo(at) {
    const wasPlaying = this.playing;
    this.stopTimer();
    if (!this.move(at) && wasPlaying) this.changed();
  }

  back() { this.goTo(this.at - 1); }

  forward() { this.goTo(this.at + 1); }

  // Played from where it is, from the start where it is at the end.
  play() {
    if (this.playing || this.total === 0) return;
    if (this.at >= this.total) this.at = 0;
    this.startTimer();
    this.changed();
  }

  pause() {
    if (!this.playing) return;
    this.stopTimer();
    this.changed();
  }

  toggle() {
    if (this.playing) this.pause();
    else this.play();
  }

  set speed(every) {
    this.every = every;
    if (!this.playing) return;
    this.stopTimer();
    this.startTimer();
  }

  get speed() { return this.every; }

  // true where it moved.
  move(at) {
    const to = Math.max(0, Math.min(this.total, at));
    if (to === this.at) return false;
    this.at = to;
    this.changed();
    return true;
  }

  startTimer() {
    this.timer = this.timers.setInterval(() => {
      this.move(this.at + 1);
      if (this.at >= this.total) this.pause();
    }, this.every);
  }

  stopTimer() {
    if (this.timer === null) return;
    this.timers.clearInterval(this.timer);
    this.timer = null;
  }
}
