// The replay's controller, on a clock of the test's own.
import test from 'node:test';
import assert from 'node:assert';
import { Replay, speeds } from '../../page/replay.js';

// setInterval and clearInterval on a clock that moves only when told.
function clock() {
  let now = 0;
  const timers = new Map();
  let next = 1;
  return {
    setInterval(act, every) { timers.set(next, { act, every, due: now + every }); return next++; },
    clearInterval(id) { timers.delete(id); },
    advance(ms) {
      const until = now + ms;
      for (;;) {
        const due = [...timers.entries()].filter(([, t]) => t.due <= until).sort(([, a], [, b]) => a.due - b.due)[0];
        if (!due) break;
        const [, timer] = due;
        now = timer.due;
        timer.due += timer.every;
        timer.act();
      }
      now = until;
    },
  };
}

function replayOf(total) {
  const timers = clock();
  const seen = [];
  const replay = new Replay(() => seen.push(`${replay.at}${replay.playing ? ' playing' : ''}`), timers);
  replay.reset(total);
  seen.length = 0;
  return { replay, timers, seen };
}

test('back and forward a step at a time, never past either end', () => {
  const { replay, seen } = replayOf(2);
  replay.forward();
  for (let i = 0; i < 3; ++i) replay.back();
  replay.forward();
  assert.deepStrictEqual(seen, ['1', '0', '1']);
});

test('played from the start at its speed, stopped at the end; a speed changed on the way takes at once', () => {
  const { replay, timers, seen } = replayOf(3);
  replay.play();
  timers.advance(speeds[1] * 2);
  replay.speed = speeds[3];
  timers.advance(speeds[3]);
  timers.advance(speeds[1] * 5);
  assert.deepStrictEqual(seen, ['0 playing', '1 playing', '2 playing', '3 playing', '3']);
});

test('a step back, or a move of the slider, while it plays stops it there', () => {
  const { replay, timers, seen } = replayOf(4);
  replay.goTo(1);
  replay.play();
  timers.advance(speeds[1]);
  replay.back();
  timers.advance(speeds[1] * 3);
  replay.play();
  replay.goTo(1);
  assert.deepStrictEqual(seen, ['1', '1 playing', '2 playing', '1', '1 playing', '1']);
});
