// A map as the page's editor changes it, and its text as map.txt holds it:
// the castle and road counts, one "letter wealth" line per castle listed A,
// B, C, ... without gaps, one "position position danger" line per road,
// positions counting the castles from 0. Every change makes a new map; none
// checks what the game's loader checks (the editor asks the loader itself).
// A wealth or a danger is kept as the text typed, one item of the file.

const letterOf = (position) => String.fromCharCode('A'.charCodeAt(0) + position);
// The letter after the last castle's.
const nextLetter = (castles) => String.fromCharCode(Math.max(64, ...castles.map((castle) => castle.name.charCodeAt(0))) + 1);
const samePair = (road, a, b) => (road.from === a && road.to === b) || (road.from === b && road.to === a);

export function addCastle(map, wealth = '0') {
  return { ...map, castles: [...map.castles, { name: nextLetter(map.castles), wealth }] };
}

// The castle and its roads gone; the castles after it each take the letter
// before theirs, so that the list stays A, B, C, ... Returns the map and the
// renamed castles as [old, new] pairs.
export function deleteCastle(map, name) {
  const renamed = [];
  const castles = map.castles.filter((castle) => castle.name !== name).map((castle, position) => {
    if (castle.name !== letterOf(position)) renamed.push([castle.name, letterOf(position)]);
    return { ...castle, name: letterOf(position) };
  });
  const rename = new Map(renamed);
  const roads = map.roads.filter((road) => road.from !== name && road.to !== name)
    .map((road) => ({ ...road, from: rename.get(road.from) ?? road.from, to: rename.get(road.to) ?? road.to }));
  return { map: { ...map, castles, roads }, renamed };
}

export function setWealth(map, name, wealth) {
  return { ...map, castles: map.castles.map((castle) => (castle.name === name ? { ...castle, wealth } : castle)) };
}

// The road between a and b, if there is one.
export const roadBetween = (map, a, b) => map.roads.find((road) => samePair(road, a, b));
export const hasRoad = (map, a, b) => roadBetween(map, a, b) !== undefined;

// A road from a to b; null where one is there already (the file gives a
// road once: the loader keeps the first).
export function addRoad(map, a, b, danger = '10') {
  if (hasRoad(map, a, b)) return null;
  return { ...map, roads: [...map.roads, { from: a, to: b, danger }] };
}

export function deleteRoad(map, a, b) {
  return { ...map, roads: map.roads.filter((road) => !samePair(road, a, b)) };
}

export function setDanger(map, a, b, danger) {
  return { ...map, roads: map.roads.map((road) => (samePair(road, a, b) ? { ...road, danger } : road)) };
}

// The map as map.txt holds it, in the design's layout of lines.
export function mapText(map) {
  const position = new Map(map.castles.map((castle, i) => [castle.name, i]));
  return `${map.castles.length} ${map.roads.length}\n` +
    map.castles.map((castle) => `${castle.name} ${castle.wealth}\n`).join('') +
    map.roads.map((road) => `${position.get(road.from)} ${position.get(road.to)} ${road.danger}\n`).join('');
}

// A map for practice: castles joined in a random chain, then more roads at
// random, wealth 0 to 50, dangers 5 to 40 by fives. The same seed gives the
// same map.
export function randomMap(castleCount, roadCount, seed = 1) {
  // mulberry32: every bit of it random, as a small modulus takes the low ones.
  let state = seed >>> 0;
  const next = (below) => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = Math.imul(state ^ (state >>> 15), state | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return (((t ^ (t >>> 14)) >>> 0) % below);
  };
  let map = { castles: [], roads: [] };
  for (let i = 0; i < castleCount; ++i) map = addCastle(map, String(next(51)));
  const names = map.castles.map((castle) => castle.name);
  const danger = () => String(5 * (1 + next(8)));
  const most = (castleCount * (castleCount - 1)) / 2;
  for (let i = 1; i < castleCount; ++i) map = addRoad(map, names[next(i)], names[i], danger());
  while (map.roads.length < Math.min(roadCount, most)) {
    const [a, b] = [names[next(castleCount)], names[next(castleCount)]];
    if (a !== b && !hasRoad(map, a, b)) map = addRoad(map, a, b, danger());
  }
  return map;
}
