// What the page takes from Game's events.
import test from 'node:test';
import assert from 'node:assert';
import { GameEvents } from '../../page/game_events.js';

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
