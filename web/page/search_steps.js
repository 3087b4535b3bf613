// The least-danger search as the program ran it, at any step: the steps are
// the pairs Game took off its queue, each with the pairs it pushed
// (game_events.js). Nothing is searched here: the moment after count steps
// is read off them.

// The least total of the pairs waiting for each castle not yet settled.
function frontierOf(steps, count, settled) {
  const frontier = new Map();
  const offer = (total, castle) => {
    if (!settled.has(castle) && !(frontier.get(castle) <= total)) frontier.set(castle, total);
  };
  if (steps.length) offer(steps[0].total, steps[0].castle);  // the first pair, the start's
  for (const step of steps.slice(0, count)) for (const [total, castle] of step.pushed) offer(total, castle);
  return frontier;
}

function settledBy(steps, count) {
  const settled = new Map();
  for (const step of steps.slice(0, count)) if (step.settles) settled.set(step.castle, { total: step.total, from: step.from });
  return settled;
}

// After count steps: the castles settled (total, from), the frontier
// (castle: its least waiting total), the last step taken, and the roads it
// tried, each with what it did to its castle's waiting total: 'new' (none
// waited), 'lowered' (from before) or 'kept' (no lower than before).
export function searchAt(steps, count) {
  const settled = settledBy(steps, count);
  const frontier = frontierOf(steps, count, settled);
  const taken = count > 0 ? steps[count - 1] : null;
  const before = taken ? frontierOf(steps, count - 1, settledBy(steps, count - 1)) : new Map();
  const tried = (taken?.pushed ?? []).map(([total, castle]) => {
    const was = before.get(castle);
    const effect = was === undefined ? 'new' : total < was ? 'lowered' : 'kept';
    return { from: taken.castle, to: castle, total, was, effect };
  });
  return { settled, frontier, taken, tried };
}

const castleTotals = (frontier) => [...frontier].sort(([a, x], [b, y]) => x - y || (a < b ? -1 : 1))
  .map(([castle, total]) => `城堡${castle} ${total}`).join('、');

// The moment in words, as a screen reader says it.
export function searchWords({ frontier, taken, tried }) {
  const waiting = `候选：${castleTotals(frontier) || '无'}。`;
  if (!taken) return `开始：从城堡${[...frontier.keys()][0]}出发，危险值 0。${waiting}`;
  const pair = `取出（${taken.total}，城堡${taken.castle}）`;
  if (!taken.settles) return `${pair}：城堡${taken.castle}已定，丢弃。${waiting}`;
  const what = { new: '新候选', lowered: '降低', kept: '未降低' };
  const roads = tried.map((road) => `城堡${road.to} ${road.total}（${what[road.effect]}${road.effect === 'new' ? '' : `，原为 ${road.was}`}）`);
  const words = roads.length ? `试过：${roads.join('、')}。` : '没有未定的邻居。';
  return `${pair}：城堡${taken.castle}定为 ${taken.total}。${words}${waiting}`;
}
