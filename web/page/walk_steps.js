// The greedy walk as the program walked it, at any step: each step the
// neighbours it compared (castle, wealth), the castle it went to, the
// road's danger (null: there is none), the danger so far and the HP a
// warrior walking it has left (game_events.js). Nothing is walked here.

// After count steps: the way so far, the castle stood on, the last step,
// the danger and HP so far, the step where HP ran out (if it has), and,
// once every step is taken, how the walk ended.
export function walkAt(walk, count) {
  const steps = walk.steps.slice(0, count);
  const step = steps.at(-1) ?? null;
  const done = count >= walk.steps.length;
  return {
    way: [walk.start, ...steps.map((s) => s.to)],
    at: step?.to ?? walk.start,
    step,
    spent: step?.spent ?? 0,
    hp: step?.hp ?? walk.hp,
    fell: steps.find((s) => s.to === walk.diesAt) ?? null,
    end: done ? { reachesO: walk.reachesO, compared: walk.comparedAtTheEnd ?? [], wouldRepeat: walk.wouldRepeat ?? null } : null,
  };
}

// The roads the way walks, as pairs of castles: a step without a road
// breaks it, for no road is there to draw.
export function roadsWalked(way, steps) {
  const walked = [];
  steps.forEach((step, i) => {
    if (step.danger !== null) walked.push([way[i], way[i + 1]]);
  });
  return walked;
}
