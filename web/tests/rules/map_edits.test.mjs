// The editor's changes to a map and the map.txt made of it.
import test from 'node:test';
import assert from 'node:assert';
import { addCastle, addRoad, deleteCastle, deleteRoad, mapText, randomMap, setDanger, setWealth } from '../../page/map_edits.js';

const three = {
  castles: [{ name: 'A', wealth: '0' }, { name: 'B', wealth: '20' }, { name: 'C', wealth: '15' }],
  roads: [{ from: 'A', to: 'B', danger: '10' }, { from: 'A', to: 'C', danger: '30' }, { from: 'B', to: 'C', danger: '5' }],
};

test('the map as map.txt holds it: counts, castles in order, roads by position', () => {
  assert.strictEqual(mapText(three), '3 3\nA 0\nB 20\nC 15\n0 1 10\n0 2 30\n1 2 5\n');
  assert.strictEqual(mapText({ castles: [], roads: [] }), '0 0\n');
});

test('each change makes a new map and leaves the old one as it was', () => {
  const cases = [
    ['a castle added takes the next letter', () => addCastle(three), '4 3\nA 0\nB 20\nC 15\nD 0\n0 1 10\n0 2 30\n1 2 5\n'],
    ['a wealth changed', () => setWealth(three, 'B', '-7'), '3 3\nA 0\nB -7\nC 15\n0 1 10\n0 2 30\n1 2 5\n'],
    ['a road added', () => addRoad(deleteRoad(three, 'C', 'B'), 'B', 'C', '8'), '3 3\nA 0\nB 20\nC 15\n0 1 10\n0 2 30\n1 2 8\n'],
    ['a danger changed either way round', () => setDanger(three, 'C', 'A', '99'), '3 3\nA 0\nB 20\nC 15\n0 1 10\n0 2 99\n1 2 5\n'],
    ['a castle deleted with its roads, the next renamed', () => deleteCastle(three, 'B').map, '2 1\nA 0\nB 15\n0 1 30\n'],
  ];
  const before = mapText(three);
  for (const [name, change, text] of cases) assert.strictEqual(mapText(change()), text, name);
  assert.strictEqual(mapText(three), before);
  assert.deepStrictEqual(deleteCastle(three, 'B').renamed, [['C', 'B']]);
  assert.strictEqual(addRoad(three, 'B', 'A'), null, 'a second road between the same castles');
});

test('a random map: the castles asked for, joined, the roads asked for where there can be so many, the same for a seed', () => {
  for (const [castles, roads, seed] of [[16, 25, 7], [26, 100, 7], [5, 40, 7], [2, 1, 7], [16, 30, 1767525720000]]) {
    const map = randomMap(castles, roads, seed);
    assert.strictEqual(map.castles.length, castles);
    assert.strictEqual(map.roads.length, Math.min(roads, (castles * (castles - 1)) / 2));
    const reached = new Set(['A']);
    for (let grew = true; grew;) {
      grew = false;
      for (const { from, to } of map.roads) {
        if (reached.has(from) !== reached.has(to)) { reached.add(from); reached.add(to); grew = true; }
      }
    }
    assert.strictEqual(reached.size, castles, `${castles} castles joined`);
    assert.strictEqual(mapText(randomMap(castles, roads, seed)), mapText(map));
  }
});
