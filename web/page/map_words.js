// What the map picture says, in words a screen reader reads: pure functions
// of what Game told (game_events.js) and of the moment a replay is at
// (search_steps.js, walk_steps.js). No rule of the game is here, only its
// numbers put into words.

export const route = (path) => path.join(' → ');

export function mapCaption(map) {
  return `地图：${map.castles.length} 座城堡，${map.roads.length} 条路。勇士从城堡${map.start}出发，到达城堡${map.goal}即胜利。`;
}

export function playWords(play) {
  const state = `血量：${play.hp} 财富值：${play.wealth}`;
  const detail = `走过的路：${route(play.way)}。`;
  if (play.end === 'won') return { caption: `胜利！勇士到达城堡${play.at}。${state}。`, detail };
  if (play.end === 'lost') return { caption: `失败：勇士在城堡${play.at}血量耗尽。${state}。`, detail };
  if (play.end === 'stuck') return { caption: `城堡${play.at}没有通往其他城堡的路，游戏无法继续。`, detail };
  const open = play.open.map((road) => `城堡${road.to}（危险值 ${road.danger}）`).join('、');
  return { caption: `勇士在城堡${play.at}，${state}。可去：${open || '无'}。`, detail };
}

// ---- The least-danger search ----

const pairWords = ({ total, castle, from }) => `（${total}，城堡${castle}，来自${from}）`;

// Each pair of the queue in words, in the order they will leave it.
export const queueWords = (queue) => queue.map((pair) => `${pairWords(pair)}${pair.stale ? '，将被丢弃' : ''}`);

export function takenWords(taken) {
  if (!taken) return '还没有取出任何一对。';
  return `刚取出：${pairWords(taken)}${taken.settles ? `，定下城堡${taken.castle}` : `，城堡${taken.castle}已定，丢弃`}。`;
}

// A castle's note on the picture at the moment: settled with its total and
// the HP left, waiting with its least total, or out of reach.
export function searchNotes(answer, moment, start) {
  const notes = new Map();
  const final = new Map(answer.castles.map((castle) => [castle.name, castle]));
  for (const castle of answer.castles) {
    if (!castle.path) notes.set(castle.name, { note: '无路', words: `从城堡${start}出发无路可达` });
  }
  for (const [name, { total }] of moment.settled) {
    const castle = final.get(name);
    notes.set(name, {
      note: `危${total} 血${castle?.hp ?? ''}`,
      words: `最小危险值 ${total}，剩余血量 ${castle?.hp}，路线：${route(castle?.path ?? [name])}`,
    });
  }
  for (const [name, { total }] of moment.frontier) notes.set(name, { note: `候${total}`, words: `候选，目前危险值 ${total}` });
  return notes;
}

// Each castle's least danger and previous castle as the moment has them.
export function searchTable(answer, moment) {
  return answer.castles.map(({ name }) => {
    const settled = moment.settled.get(name);
    const waiting = moment.frontier.get(name);
    const known = settled ?? waiting;
    return {
      name,
      total: known ? String(known.total) : '∞',
      from: known ? (known.from === name ? '—' : known.from) : '—',
      state: settled ? '已定' : waiting ? '候选' : '未到',
    };
  });
}

const castleTotals = (frontier) => [...frontier.values()].map((pair) => `城堡${pair.castle} ${pair.total}`).join('、');

// The step in words: the pair taken and what it did.
export function searchStepWords(moment, count, all) {
  const { frontier, taken, tried } = moment;
  const waiting = `候选：${castleTotals(frontier) || '无'}。`;
  const at = `第 ${count}/${all} 步。`;
  if (!taken) return `${at}开始：从城堡${[...frontier.keys()][0] ?? ''}出发，危险值 0。${waiting}`;
  const pair = `取出（${taken.total}，城堡${taken.castle}）`;
  if (!taken.settles) return `${at}${pair}：城堡${taken.castle}已定，丢弃。${waiting}`;
  const what = { new: '新候选', lowered: '降低', kept: '未降低' };
  const roads = tried.map((road) => `城堡${road.to} ${road.total}（${what[road.effect]}${road.effect === 'new' ? '' : `，原为 ${road.was}`}）`);
  const words = roads.length ? `试过：${roads.join('、')}。` : '没有未定的邻居。';
  return `${at}${pair}：城堡${taken.castle}定为 ${taken.total}。${words}${waiting}`;
}

export function searchCaption(map, moment, answer) {
  return `生命值最高的路线：从城堡${map.start}出发到每座城堡的最小危险值（${moment.settled.size}/${answer.castles.length} 座已定）。`;
}

export function chosenWords(chosen) {
  return chosen ? `城堡${chosen.name}：最小危险值 ${chosen.total}，剩余血量 ${chosen.hp}，路线：${route(chosen.path)}`
    : '选择一座城堡，看它的路线。';
}

// ---- The greedy walk ----

const wealthWords = (compared) => compared.map(([castle, wealth]) => `城堡${castle} ${wealth}`).join('、') || '没有';

export function walkCaption(answer) {
  const way = [answer.start, ...answer.steps.map((step) => step.to)];
  return `财富值最高的路线${answer.reachesO ? '' : '（到不了城堡O）'}：${route(way)}，财富值 ${answer.total}。`;
}

// The notes the walk leaves on castles: one it compared, and where HP ran out.
export const comparedNote = (wealth) => ({ note: `比${wealth}`, words: `贪心走法比较的邻居，财富值 ${wealth}` });
export const fellNote = { note: '血尽', words: '贪心走法到这里血量耗尽' };

// The neighbours a step compared, the one it chose marked.
export const comparedWords = (step) => (step?.compared ?? []).map(([name, wealth]) => ({
  words: `城堡${name}：财富值 ${wealth}${name === step.to ? '，选中' : ''}`,
  chosen: name === step.to,
}));

// How the walk ended, or where a road is missing on it.
export function walkDetail(answer) {
  const way = [answer.start, ...answer.steps.map((step) => step.to)];
  const missing = answer.steps.findIndex((step) => step.danger === null);
  if (missing >= 0) return `城堡${way[missing]} 与 城堡${way[missing + 1]} 之间没有路，这条路线走不通。`;
  const last = answer.steps.at(-1);
  const danger = `沿途危险值共 ${last?.spent ?? 0}`;
  const fell = answer.steps.find((step) => step.to === answer.diesAt);
  if (!answer.reachesO) {
    return `按此走法到不了城堡O：停在城堡${way.at(-1)}。${danger}，血量剩 ${last?.hp ?? answer.hp}` +
      `${fell ? `（到城堡${fell.to}时已耗尽）` : ''}。`;
  }
  if (fell) return `${danger}。勇士的 ${answer.hp} 点血量撑不住：到城堡${fell.to}时已耗尽。`;
  const left = last?.hp ?? answer.hp;
  return `${danger}。${left > 0 ? `勇士的 ${answer.hp} 点血量够用，到达时剩 ${left}。` : `勇士到达时血量为 ${left}。`}`;
}

// The walk's step in words: what was compared and chosen, the danger and
// HP so far; at its end, why it stopped.
export function walkStepWords(answer, moment, count) {
  const at = `第 ${count}/${answer.steps.length} 步。`;
  const so = `危险值累计 ${moment.spent}，血量 ${moment.hp}。`;
  let words;
  if (!moment.step) words = `从城堡${answer.start}出发，血量 ${answer.hp}。`;
  else if (moment.step.compared.length === 0) words = `已到城堡O，最后走向城堡${moment.step.to}。`;
  else words = `比较邻居的财富值：${wealthWords(moment.step.compared)}；选最富的城堡${moment.step.to}。`;
  const road = moment.step && (moment.step.danger === null ? '这两座城堡之间没有路。' : `路的危险值 ${moment.step.danger}。`);
  const fell = moment.fell === moment.step && moment.step ? '血量在这里耗尽。' : '';
  let end = '';
  if (moment.end && !moment.end.reachesO) {
    end = moment.end.wouldRepeat
      ? `接着比较 ${wealthWords(moment.end.compared)}：最富的城堡${moment.end.wouldRepeat}已走过，再走就会绕圈，于是停下。`
      : `接着比较 ${wealthWords(moment.end.compared)}：没有财富值大于 0 的邻居，于是停下。`;
  }
  return `${at}${words}${road ?? ''}${so}${fell}${end}`;
}

// ---- Both routes side by side ----

export function bothWords({ bestHp, bestWealth }, map) {
  const castles = new Map(bestHp.castles.map((castle) => [castle.name, castle]));
  const goal = castles.get(map.goal);
  const least = goal?.path ?? [];
  const fell = bestWealth.steps.find((step) => step.to === bestWealth.diesAt);
  const last = bestWealth.steps.at(-1);
  const walk = [bestWealth.start, ...bestWealth.steps.map((step) => step.to)];
  const greedyEnd = fell ? `到城堡${fell.to}时血量耗尽` : bestWealth.reachesO ? `到达时剩余血量 ${last?.hp ?? bestWealth.hp}`
    : `停在城堡${walk.at(-1)}，到不了城堡O`;
  return {
    least,
    walk,
    caption: `两条路线对照：生命值最高的路线${goal?.path ? `危险值 ${goal.total}` : `到不了城堡${map.goal}`}，贪心走法危险值 ${last?.spent ?? 0}。`,
    leastSummary: goal?.path ? `危险值共 ${goal.total}，到达时剩余血量 ${goal.hp}：${route(least)}。`
      : `从城堡${map.start}出发无路可达城堡${map.goal}。`,
    leastItems: least.map((name) => `城堡${name}：危险值累计 ${castles.get(name).total}，血量 ${castles.get(name).hp}`),
    greedySummary: `危险值共 ${last?.spent ?? 0}，${greedyEnd}：${route(walk)}。`,
    greedyItems: [{ text: `城堡${bestWealth.start}：出发，血量 ${bestWealth.hp}`, spent: false },
      ...bestWealth.steps.map((step) => ({
        text: step.danger === null ? `城堡${step.to}：没有路通往这里`
          : `城堡${step.to}：路的危险值 ${step.danger}，累计 ${step.spent}，血量 ${step.hp}${step === fell ? '，血量耗尽' : ''}`,
        spent: step === fell,
      }))],
    fell: fell?.to ?? null,
  };
}
