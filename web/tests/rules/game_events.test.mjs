// What the page takes from Game's events, and the search read off its steps.
import test from 'node:test';
import assert from 'node:assert';
import { GameEvents } from '../../page/game_events.js';
import { searchAt, searchWords } from '../../page/search_steps.js';

// The state after the events given, as JSON texts.
function after(...events) {
  let state = null;
  const reader = new GameEvents((changed) => { state = changed; });
  for (const event of events) reader.take(JSON.stringify(event));
  return { state, reader };
}

const map = { event: 'map', castles: [['A', 0], ['B', 5], ['C', 5], ['P', 9]], roads: [['A', 'B', 10], ['A', 'C', 10]] };
const menu = { event: 'menu', items: [['1', '开始游戏'], ['0', '离开游戏']] };
const game = { event: 'game', at: 'A', hp: 100, wealth: 0 };
const ask = { event: 'ask', at: 'A', hp: 100, wealth: 0, open: [['B', 10], ['C', 10]] };

test('a game as told: the way is the moves made, whatever they cost; a question answered is no longer offered', () => {
  const cases = [
    ['the map, then its menu', [map, menu], (s) => {
      assert.deepStrictEqual(s.map.roads[1], { from: 'A', to: 'C', danger: 10 });
      assert.deepStrictEqual(s.menu, [{ key: '1', words: '开始游戏' }, { key: '0', words: '离开游戏' }]);
    }],
    ['a turn asked', [map, menu, game, ask], (s) => {
      assert.strictEqual(s.menu, null, 'the menu answered');
      assert.strictEqual(s.awaitingMove, true);
      assert.deepStrictEqual(s.play.open.map((road) => road.to), ['B', 'C']);
    }],
    ['a move of equal cost to the higher letter', [map, game, ask, { event: 'move', at: 'C', hp: 90, wealth: 5 }],
      (s) => {
        assert.deepStrictEqual(s.play.way, ['A', 'C']);
        assert.strictEqual(s.awaitingMove, false);
      }],
    ['a win', [map, game, { event: 'move', at: 'P', hp: -20, wealth: 9 }, { event: 'end', how: 'won' }],
      (s) => assert.deepStrictEqual([s.play.end, s.play.at, s.play.hp], ['won', 'P', -20])],
    ['the map again ends what was shown', [map, game, ask, map], (s) => assert.strictEqual(s.play, null)],
  ];
  for (const [name, events, check] of cases) check(after(...events).state, name);
  const { state, reader } = after(map, game, ask);
  assert.strictEqual(state.awaitingMove, true);
  let told = null;
  reader.changed = (changed) => { told = changed; };
  reader.answered();
  assert.strictEqual(told.awaitingMove, false, 'still asking once answered');
});

// The worked example: A–B 30, A–C 60, B–C 20, B–P 80, C–P 30.
const steps = [
  { total: 0, castle: 'A', from: 'A', settles: true, pushed: [[30, 'B'], [60, 'C']] },
  { total: 30, castle: 'B', from: 'A', settles: true, pushed: [[50, 'C'], [110, 'P']] },
  { total: 50, castle: 'C', from: 'B', settles: true, pushed: [[80, 'P']] },
  { total: 60, castle: 'C', from: 'A', settles: false, pushed: [] },
  { total: 80, castle: 'P', from: 'C', settles: true, pushed: [] },
  { total: 110, castle: 'P', from: 'B', settles: false, pushed: [] },
];

test('the search at each step, read off the steps the program took', () => {
  const cases = [
    [0, [], { A: 0 }, []],
    [1, ['A'], { B: 30, C: 60 }, ['B new', 'C new']],
    [2, ['A', 'B'], { C: 50, P: 110 }, ['C lowered', 'P new']],
    [3, ['A', 'B', 'C'], { P: 80 }, ['P lowered']],
    [4, ['A', 'B', 'C'], { P: 80 }, []],
    [6, ['A', 'B', 'C', 'P'], {}, []],
  ];
  for (const [count, settled, frontier, tried] of cases) {
    const moment = searchAt(steps, count);
    assert.deepStrictEqual([...moment.settled.keys()], settled, `step ${count}: settled`);
    assert.deepStrictEqual(Object.fromEntries(moment.frontier), frontier, `step ${count}: frontier`);
    assert.deepStrictEqual(moment.tried.map((road) => `${road.to} ${road.effect}`), tried, `step ${count}: tried`);
  }
  assert.strictEqual(searchWords(searchAt(steps, 3)),
    '取出（50，城堡C）：城堡C定为 50。试过：城堡P 80（降低，原为 110）。候选：城堡P 80。');
  assert.strictEqual(searchWords(searchAt(steps, 4)), '取出（60，城堡C）：城堡C已定，丢弃。候选：城堡P 80。');
});
