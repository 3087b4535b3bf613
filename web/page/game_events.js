// What Game does, as the program itself tells it beside its console output
// (the events of platform/web/host_interface.md): the map as shown, the
// menu waiting, each turn's castles open and each move made, a game's end,
// and the two route answers (both with either), with every step of the
// search. Nothing here is guessed from the screen, and no rule of the game
// is repeated.

const letters = (path) => [...path];

function bestHpAnswer({ steps, castles }) {
  return {
    kind: 'bestHp',
    steps,
    castles: castles.map(({ castle, total, hp: left, path }) => (path === undefined
      ? { name: castle, total: null, hp: null, path: null }
      : { name: castle, total, hp: left, path: letters(path) })),
  };
}

// The state an event leaves; each handler takes the state before.
const handlers = {
  map: (state, { castles, roads, start, goal }) => ({
    ...state,
    map: {
      castles: castles.map(([name, wealth]) => ({ name, wealth })),
      roads: roads.map(([from, to, danger]) => ({ from, to, danger })),
      start,
      goal,
    },
    play: null,
    answer: null,
  }),
  menu: (state, { items }) => ({ ...state, menu: items.map(([key, words]) => ({ key, words })) }),
  game: (state, { at, hp, wealth }) => ({
    ...state, answer: null, play: { way: [at], at, hp, wealth, open: [], end: null },
  }),
  ask: (state, { at, hp, wealth, open }) => ({
    ...state,
    awaitingMove: true,
    play: { ...state.play, at, hp, wealth, open: open.map(([to, danger]) => ({ to, danger })) },
  }),
  move: (state, { at, hp, wealth }) => ({
    ...state, play: { ...state.play, way: [...state.play.way, at], at, hp, wealth, open: [] },
  }),
  end: (state, { how }) => ({ ...state, play: { ...state.play, end: how, open: [] } }),
  // Both answers, the one asked shown; the other for setting them side by side.
  routes: (state, { asked, bestHp, bestWealth }) => {
    const answers = { bestHp: bestHpAnswer(bestHp), bestWealth: { kind: 'bestWealth', ...bestWealth } };
    return { ...state, play: null, answer: answers[asked], answers };
  },
};

export class GameEvents {
  // changed(state) is told after each event, and after the user answered.
  constructor(changed) {
    this.changed = changed;
    this.state = { map: null, play: null, answer: null, menu: null, awaitingMove: false };
  }

  // One event, as its JSON text.
  take(text) {
    const event = JSON.parse(text);
    const handler = handlers[event.event];
    if (!handler) return;
    // Whatever the program tells next, it no longer waits for the last answer.
    this.state = handler({ ...this.state, menu: null, awaitingMove: false }, event);
    this.changed(this.state);
  }

  // The user typed a line: the question is answered, whatever the program
  // makes of it (it asks again where it rejects it).
  answered() {
    if (!this.state.menu && !this.state.awaitingMove) return;
    this.state = { ...this.state, menu: null, awaitingMove: false };
    this.changed(this.state);
  }
}
