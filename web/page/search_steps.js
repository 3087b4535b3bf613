// The least-danger search as the program ran it, at any step: each step is
// a pair Game took off its queue, with the pairs it pushed and its whole
// queue after it, in the order the pairs will leave (game_events.js).
// Nothing is searched here: the moment after count steps is read off them.

// The program's search, line by line; a moment names the line it is at.
export const searchCode = [
  '把（0，起点，起点）放入队列',
  '当队列不空：',
  '　取出最小的一对（危险值，城堡，来自）',
  '　若这座城堡已定：丢弃这一对，回到第 2 行',
  '　定下它：最小危险值 = 危险值，前一座城堡 = 来自',
  '　对它每个未定的邻居 v：把（危险值 + 路的危险值，v，它）放入队列',
];

const pairOf = ([total, castle, from]) => ({ total, castle, from });

// The queue after count steps; before the first, the start's pair alone.
function queueAfter(steps, count) {
  if (count > 0) return steps[count - 1].queue.map(pairOf);
  return steps.length ? [{ total: steps[0].total, castle: steps[0].castle, from: steps[0].from }] : [];
}

function settledBy(steps, count) {
  const settled = new Map();
  for (const step of steps.slice(0, count)) if (step.settles) settled.set(step.castle, { total: step.total, from: step.from });
  return settled;
}

// Each castle not yet settled with the first of its pairs in the queue,
// which is its least: the others will be taken and thrown away.
function leastWaiting(queue, settled) {
  const least = new Map();
  for (const pair of queue) if (!settled.has(pair.castle) && !least.has(pair.castle)) least.set(pair.castle, pair);
  return least;
}

function lineOf(taken) {
  if (!taken) return 0;
  if (!taken.settles) return 3;
  return taken.pushed.length ? 5 : 4;
}

// After count steps: the castles settled (total, from); the queue, each
// pair marked stale where it will be thrown away; the frontier (castle: its
// least waiting pair); the step just taken; the roads it tried, each with
// what it did to its castle's least waiting total: 'new' (none waited),
// 'lowered' (from was) or 'kept' (no lower than was); and the line of the
// search the step is at.
export function searchAt(steps, count) {
  const settled = settledBy(steps, count);
  const queue = queueAfter(steps, count);
  const frontier = leastWaiting(queue, settled);
  const queued = queue.map((pair) => ({ ...pair, stale: frontier.get(pair.castle) !== pair }));
  const taken = count > 0 ? steps[count - 1] : null;
  const before = taken ? leastWaiting(queueAfter(steps, count - 1), settledBy(steps, count - 1)) : new Map();
  const tried = (taken?.pushed ?? []).map(([total, castle]) => {
    const was = before.get(castle)?.total;
    const effect = was === undefined ? 'new' : total < was ? 'lowered' : 'kept';
    return { from: taken.castle, to: castle, total, was, effect };
  });
  return { settled, queue: queued, frontier, taken, tried, line: lineOf(taken) };
}
