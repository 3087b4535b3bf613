// Where Game's map is drawn: the castles laid out by d3-force, kept off the
// roads that are not theirs, and a place for every word (each road's
// danger, each castle's note) where it lies over no castle and no other
// word, whatever the picture shows. Distances are in the layout's units,
// which the page scales to the screen.
import { forceCollide, forceLink, forceManyBody, forceSimulation, forceX, forceY } from 'd3-force';

export const radius = 24;  // a 48 px target where the picture is not scaled down
// Beyond this many roads their dangers are too many to read on the picture:
// they are left to the roads' names.
const labelledRoads = 200;
const slice = 30;  // ms of layout at a time: the page answers in between
const firstSlice = 4;  // ms before the map is first shown, still settling

// A road passes no castle but its two ends, nor so near one that it seems
// to: a castle too near a road that is not its own is moved off it, as
// little as will do, a few rounds over, as moving one may bring it near
// another road.
const clearance = radius * 1.4;
function nearest(node, a, b) {
  const dx = b.x - a.x;
  const dy = b.y - a.y;
  const t = ((node.x - a.x) * dx + (node.y - a.y) * dy) / (dx * dx + dy * dy);
  return { t, x: a.x + t * dx, y: a.y + t * dy };
}
function roadsTooNear(nodes, links) {
  const found = [];
  for (const { source: a, target: b } of links) {
    if (a.x === b.x && a.y === b.y) continue;
    for (const node of nodes) {
      if (node === a || node === b) continue;
      const point = nearest(node, a, b);
      const distance = Math.hypot(node.x - point.x, node.y - point.y);
      if (point.t > 0 && point.t < 1 && distance < clearance) found.push({ node, point, distance, a, b });
    }
  }
  return found;
}
// Castles moved apart where they came too near each other.
function keepApart(nodes) {
  const least = radius * 2.6;
  for (const [i, a] of nodes.entries()) {
    for (const b of nodes.slice(i + 1)) {
      const distance = Math.hypot(b.x - a.x, b.y - a.y) || 1e-6;
      if (distance >= least) continue;
      const move = (least - distance) / distance / 2;
      const [dx, dy] = [(b.x - a.x) * move, (b.y - a.y) * move];
      a.x -= dx;
      a.y -= dy;
      b.x += dx;
      b.y += dy;
    }
  }
}

// In slices, between which the page answers; false where it was no longer
// wanted meanwhile.
async function keepOffRoads(nodes, links, stillWanted) {
  let began = performance.now();
  for (let round = 0; round < 400; ++round) {
    if (performance.now() - began > slice) {
      await new Promise((resolve) => setTimeout(resolve));
      if (!stillWanted()) return false;
      began = performance.now();
    }
    const near = roadsTooNear(nodes, links);
    if (near.length === 0) return true;
    keepApart(nodes);
    for (const { node, point, distance, a, b } of near) {
      let [ox, oy] = [node.x - point.x, node.y - point.y];
      if (distance < 1e-6) [ox, oy] = [a.y - b.y, b.x - a.x];
      const move = (clearance - distance + 1) / Math.hypot(ox, oy);
      // The castle one way, the road the other, each by half.
      node.x += (ox * move) / 2;
      node.y += (oy * move) / 2;
      for (const [end, share] of [[a, 1 - point.t], [b, point.t]]) {
        end.x -= (ox * move * share) / 2;
        end.y -= (oy * move * share) / 2;
      }
    }
  }
  return true;
}

// Where each castle of map stands; resolves unless stillWanted() turns
// false meanwhile. Where that takes more than a first short slice,
// settling(places) is told where they stand then, so that the map shows at
// once and settles in view. The same map gives the same places at every
// load, as d3-force starts from fixed places and draws its jiggle from a
// fixed seed.
export async function layOut(map, stillWanted, settling = () => {}) {
  const nodes = map.castles.map(({ name }) => ({ name }));
  const links = map.roads.filter((road) => road.from !== road.to).map((road) => ({ source: road.from, target: road.to }));
  // Half d3-force's usual 300 steps, which settle a map as well once its
  // castles are kept off roads; fewer where a step costs more: a dense map
  // settles no better, but later.
  const ticks = Math.round(Math.min(150, Math.max(100, 300000 / (nodes.length + links.length))));
  const simulation = forceSimulation(nodes)
    .force('link', forceLink(links).id((node) => node.name).distance(3.6 * radius))
    .force('charge', forceManyBody().strength(-40 * radius).distanceMax(20 * radius))
    // More roads to a castle need more room around it for their dangers.
    .force('collide', forceCollide(radius * Math.min(3, Math.max(1.6, links.length / nodes.length / 1.5))))
    .force('x', forceX().strength(0.1))
    .force('y', forceY().strength(0.1))
    .alphaDecay(1 - 0.001 ** (1 / ticks))
    .stop();
  const places = () => new Map(nodes.map((node) => [node.name, { x: node.x, y: node.y }]));
  for (let done = 0; done < ticks;) {
    const began = performance.now();
    const length = done === 0 ? firstSlice : slice;
    while (done < ticks && performance.now() - began < length) {
      simulation.tick();
      ++done;
    }
    if (done < ticks && length === firstSlice) settling(places());
    if (done < ticks) await new Promise((resolve) => setTimeout(resolve));
    if (!stillWanted()) return null;
  }
  if (links.length <= labelledRoads && !(await keepOffRoads(nodes, links, stillWanted))) return null;
  return places();
}


// The boxes words take, in the layout's units: a danger's digits in text
// 15 units high, and a castle's note (at most "危" or "候", a total, "血" and
// the HP left) in text 14 units high.
const dangerBox = (danger) => ({ width: String(danger).length * 9 + 8, height: 18 });
const noteBox = { width: 96, height: 18 };

const overlap = (a, b) => Math.abs(a.x - b.x) * 2 < a.width + b.width && Math.abs(a.y - b.y) * 2 < a.height + b.height;
const onCastle = (box, castle) => {
  const nearestX = Math.max(box.x - box.width / 2, Math.min(castle.x, box.x + box.width / 2));
  const nearestY = Math.max(box.y - box.height / 2, Math.min(castle.y, box.y + box.height / 2));
  return Math.hypot(castle.x - nearestX, castle.y - nearestY) < radius + 2;
};

// The first of the places offered whose box is clear of every castle and
// every box taken; the first offered where none is (a crowded map).
function firstClear(offered, size, castles, taken) {
  const boxes = offered.map((place) => ({ ...place, ...size }));
  const clear = boxes.find((box) => !castles.some((castle) => onCastle(box, castle)) && !taken.some((other) => overlap(box, other)));
  const chosen = clear ?? boxes[0];
  taken.push(chosen);
  return { ...chosen, clear: Boolean(clear) };
}

// Places for a road's danger: on it, from the middle out, then beside it,
// nearer first.
function alongside(from, to) {
  const length = Math.hypot(to.x - from.x, to.y - from.y) || 1;
  const [nx, ny] = [(from.y - to.y) / length, (to.x - from.x) / length];
  const places = [];
  for (const side of [0, 12, -12, 22, -22, 32, -32]) {
    for (const t of [0.5, 0.42, 0.58, 0.34, 0.66, 0.26, 0.74, 0.18, 0.82, 0.1, 0.9]) {
      places.push({ x: from.x + (to.x - from.x) * t + nx * side, y: from.y + (to.y - from.y) * t + ny * side });
    }
  }
  return places;
}

// Where each road's danger and each castle's note go: a danger along its
// road, from the middle out; then a note under its castle, else above,
// right or left of it, or a little further. The dangers are placed first:
// a learner working the search by hand needs every one, while a castle's
// name says its note. Returns { notes: castle -> place, dangers: road ->
// place }, a place being { x, y, width, height, clear }. Past
// labelledRoads roads, no dangers.
export function placeWords(map, places) {
  const castles = [...places.values()];
  const taken = [];
  const dangers = new Map();
  for (const road of map.roads.length <= labelledRoads ? map.roads : []) {
    const from = places.get(road.from);
    const to = places.get(road.to);
    const offered = road.from === road.to ? [{ x: from.x, y: from.y - radius * 2.4 }] : alongside(from, to);
    dangers.set(road, firstClear(offered, dangerBox(road.danger), castles, taken));
  }
  const notes = new Map();
  const gap = radius + noteBox.height / 2 + 2;
  const side = radius + noteBox.width / 2 + 2;
  const around = [[0, 1], [0, -1], [1, 0], [-1, 0], [0.8, 1], [-0.8, 1], [0.8, -1], [-0.8, -1]];
  for (const { name } of map.castles) {
    const { x, y } = places.get(name);
    const offered = [1, 1.6].flatMap((further) => around.map(([dx, dy]) => ({ x: x + dx * side * further, y: y + dy * gap * further })));
    notes.set(name, firstClear(offered, noteBox, castles, taken));
  }
  return { notes, dangers };
}
