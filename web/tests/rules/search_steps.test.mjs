// The least-danger search and the greedy walk read off the steps the program
// told, and put into words.
import test from 'node:test';
import assert from 'node:assert';
import { searchTable, searchStepWords, queueWords, takenWords, walkDetail, walkStepWords } from '../../page/map_words.js';
import { searchAt } from '../../page/search_steps.js';
import { roadsWalked, walkAt } from '../../page/walk_steps.js';

// The worked example, as Game tells it: A–B 30, A–C 60, B–C 20, B–P 80, C–P 30.
const steps = [
  { total: 0, castle: 'A', from: 'A', settles: true, pushed: [[30, 'B', 'A'], [60, 'C', 'A']], queue: [[30, 'B', 'A'], [60, 'C', 'A']] },
  { total: 30, castle: 'B', from: 'A', settles: true, pushed: [[50, 'C', 'B'], [110, 'P', 'B']],
    queue: [[50, 'C', 'B'], [60, 'C', 'A'], [110, 'P', 'B']] },
  { total: 50, castle: 'C', from: 'B', settles: true, pushed: [[80, 'P', 'C']], queue: [[60, 'C', 'A'], [80, 'P', 'C'], [110, 'P', 'B']] },
  { total: 60, castle: 'C', from: 'A', settles: false, pushed: [], queue: [[80, 'P', 'C'], [110, 'P', 'B']] },
  { total: 80, castle: 'P', from: 'C', settles: true, pushed: [], queue: [[110, 'P', 'B']] },
  { total: 110, castle: 'P', from: 'B', settles: false, pushed: [], queue: [] },
];
const answer = { castles: ['A', 'B', 'C', 'P'].map((name) => ({ name })) };

test('the search at each step: settled, the queue with its stale pairs, the frontier, the roads tried, the line', () => {
  const cases = [
    [0, [], ['(0 A A)'], { A: 0 }, [], 0],
    [1, ['A'], ['(30 B A)', '(60 C A)'], { B: 30, C: 60 }, ['B new', 'C new'], 5],
    [2, ['A', 'B'], ['(50 C B)', '(60 C A) stale', '(110 P B)'], { C: 50, P: 110 }, ['C lowered', 'P new'], 5],
    [3, ['A', 'B', 'C'], ['(60 C A) stale', '(80 P C)', '(110 P B) stale'], { P: 80 }, ['P lowered'], 5],
    [4, ['A', 'B', 'C'], ['(80 P C)', '(110 P B) stale'], { P: 80 }, [], 3],
    [5, ['A', 'B', 'C', 'P'], ['(110 P B) stale'], {}, [], 4],
    [6, ['A', 'B', 'C', 'P'], [], {}, [], 3],
  ];
  for (const [count, settled, queue, frontier, tried, line] of cases) {
    const moment = searchAt(steps, count);
    assert.deepStrictEqual([...moment.settled.keys()], settled, `step ${count}: settled`);
    assert.deepStrictEqual(moment.queue.map((p) => `(${p.total} ${p.castle} ${p.from})${p.stale ? ' stale' : ''}`), queue,
      `step ${count}: queue`);
    assert.deepStrictEqual(Object.fromEntries([...moment.frontier].map(([c, p]) => [c, p.total])), frontier, `step ${count}: frontier`);
    assert.deepStrictEqual(moment.tried.map((road) => `${road.to} ${road.effect}`), tried, `step ${count}: tried`);
    assert.strictEqual(moment.line, line, `step ${count}: line`);
  }
});

test('the search\'s step in words, its queue and each castle\'s danger now', () => {
  assert.strictEqual(searchStepWords(searchAt(steps, 3), 3, 6),
    '第 3/6 步。取出（50，城堡C）：城堡C定为 50。试过：城堡P 80（降低，原为 110）。候选：城堡P 80。');
  assert.strictEqual(searchStepWords(searchAt(steps, 4), 4, 6), '第 4/6 步。取出（60，城堡C）：城堡C已定，丢弃。候选：城堡P 80。');
  assert.strictEqual(searchStepWords(searchAt(steps, 0), 0, 6), '第 0/6 步。开始：从城堡A出发，危险值 0。候选：城堡A 0。');
  assert.deepStrictEqual(queueWords(searchAt(steps, 3).queue), ['（60，城堡C，来自A），将被丢弃', '（80，城堡P，来自C）', '（110，城堡P，来自B），将被丢弃']);
  assert.strictEqual(takenWords(searchAt(steps, 4).taken), '刚取出：（60，城堡C，来自A），城堡C已定，丢弃。');
  assert.deepStrictEqual(searchTable(answer, searchAt(steps, 2)).map((row) => `${row.name} ${row.total} ${row.from} ${row.state}`),
    ['A 0 — 已定', 'B 30 A 已定', 'C 50 B 候选', 'P 110 B 候选']);
  assert.deepStrictEqual(searchTable(answer, searchAt(steps, 0)).map((row) => `${row.name} ${row.total} ${row.state}`),
    ['A 0 候选', 'B ∞ 未到', 'C ∞ 未到', 'P ∞ 未到']);
});

// A walk that comes back where it stood (A–B 14, B–C 20: wealth B 5, C 3),
// and one that reaches O, with no road on to P.
const loops = {
  start: 'A', hp: 100, total: 8, reachesO: false, diesAt: null, wouldRepeat: 'B', comparedAtTheEnd: [['B', 5]],
  steps: [{ compared: [['B', 5]], to: 'B', danger: 14, spent: 14, hp: 86 }, { compared: [['A', 0], ['C', 3]], to: 'C', danger: 20, spent: 34, hp: 66 }],
};
const noRoadToP = {
  start: 'A', hp: 100, total: 9, reachesO: true, diesAt: null, wouldRepeat: null, comparedAtTheEnd: [],
  steps: [{ compared: [['O', 9]], to: 'O', danger: 10, spent: 10, hp: 90 }, { compared: [], to: 'P', danger: null, spent: 10, hp: 90 }],
};

test('the greedy walk at each step, in words, and the roads it walked', () => {
  assert.deepStrictEqual(walkAt(loops, 1).way, ['A', 'B']);
  assert.strictEqual(walkStepWords(loops, walkAt(loops, 0), 0), '第 0/2 步。从城堡A出发，血量 100。危险值累计 0，血量 100。');
  assert.strictEqual(walkStepWords(loops, walkAt(loops, 2), 2),
    '第 2/2 步。比较邻居的财富值：城堡A 0、城堡C 3；选最富的城堡C。路的危险值 20。危险值累计 34，血量 66。' +
    '接着比较 城堡B 5：最富的城堡B已走过，再走就会绕圈，于是停下。');
  assert.strictEqual(walkDetail(loops), '按此走法到不了城堡O：停在城堡C。沿途危险值共 34，血量剩 66。');
  assert.strictEqual(walkStepWords(noRoadToP, walkAt(noRoadToP, 2), 2),
    '第 2/2 步。已到城堡O，最后走向城堡P。这两座城堡之间没有路。危险值累计 10，血量 90。');
  assert.deepStrictEqual(roadsWalked(walkAt(noRoadToP, 2).way, noRoadToP.steps), [['A', 'O']]);
});

test('guess first: the question read off the steps, the answer told right or wrong, and why', async () => {
  const { searchQuestion, searchVerdict, walkQuestion, walkVerdict } = await import('../../page/guesses.js');
  const first = searchQuestion(steps, 1);
  assert.deepStrictEqual([first.options, first.answer, first.to], [['B', 'C'], 'B', 2]);
  assert.strictEqual(searchVerdict(first, 'B', steps, 1), '对！城堡B的候选危险值 30 在队列中最小，所以先取出它、定下它。');
  assert.strictEqual(searchVerdict(first, 'C', steps, 1), '不对：下一座定下的是城堡B（候选危险值 30）。城堡C的候选危险值更大（60 比 30）。');
  const past = searchQuestion(steps, 3);
  assert.strictEqual(past, null, 'only P waits: nothing to choose');
  assert.strictEqual(searchQuestion(steps, 6), null);
  const walk = walkQuestion(loops, 1);
  assert.deepStrictEqual([walk.options, walk.answer, walk.to], [['A', 'C'], 'C', 2]);
  assert.strictEqual(walkVerdict(walk, 'A', loops, 1), '不对：贪心走法去财富值最高的邻居城堡C（3）。城堡A的财富值是 0。');
  assert.strictEqual(walkQuestion(loops, 0), null, 'one neighbour only');
});
