// The map Game showed, drawn beside the terminal: castles and roads laid
// out by d3-force, the warrior's castle, the roads open from it and the way
// walked, and the two route answers with the search replayed step by step.
// All of it is what the program told (game_events.js). A castle a road
// leads to from the warrior's can be tapped, and the menus' items and the
// pause are buttons: each types what a player would type.
import { GameEvents } from './game_events.js';
import { layOut, placeWords, radius } from './map_layout.js';
import { searchAt, searchWords } from './search_steps.js';

const svgNames = 'http://www.w3.org/2000/svg';
const smallest = 44 / (2 * radius);  // the scale below which a target is too small
const readable = 0.8;  // the scale below which a danger's digits are under 12 px

function element(name, attributes = {}, parent = null) {
  const made = document.createElementNS(svgNames, name);
  for (const [key, value] of Object.entries(attributes)) made.setAttribute(key, value);
  if (parent) parent.append(made);
  return made;
}

const roadName = (road) => `城堡${road.from} 与 城堡${road.to} 之间的路，危险值 ${road.danger}`;
const route = (path) => path.join(' → ');
const pairKey = (a, b) => [a, b].sort().join('\u0000');
export class MapPicture {
  // figure: the page's figure for it; choices: where the menus' buttons go;
  // player: what a tap types, as a player would: enter(text, { focus })
  // types text and Enter (focus: the typing goes on in the terminal),
  // pressKey() answers the pause.
  constructor(figure, choices, player) {
    this.figure = figure;
    this.choices = choices;
    this.side = figure.parentElement;  // the picture and the buttons, together
    this.view = figure.querySelector('.map-view');
    this.pan = figure.querySelector('.map-pan');
    this.player = player;
    this.svg = figure.querySelector('svg');
    this.canvas = figure.querySelector('.map-canvas');
    this.marks = figure.querySelector('.map-marks');
    this.caption = figure.querySelector('figcaption');
    this.detail = figure.querySelector('.map-detail');
    this.stepper = figure.querySelector('.map-steps');
    this.steps = this.stepper.querySelector('input');
    this.playButton = this.stepper.querySelector('button');
    this.stepWords = this.stepper.querySelector('output');
    this.bothButton = figure.querySelector('.map-both button');
    this.compare = figure.querySelector('.map-compare');
    this.bothButton.addEventListener('click', () => {
      this.bothButton.setAttribute('aria-pressed', String(this.bothButton.getAttribute('aria-pressed') !== 'true'));
      this.mark();
    });
    this.chosen = null;
    this.asked = 0;
    this.keyAwaited = false;
    this.reset();
    this.steps.addEventListener('input', () => this.stopReplay() || this.mark());
    this.playButton.addEventListener('click', () => this.replay());
    this.listen(this.view);
    new ResizeObserver(() => this.follow()).observe(this.view);
  }

  // On the picture's frame, for every castle at once.
  listen(frame) {
    const castleOf = (event) => event.target.closest?.('.castle')?.dataset.castle;
    const on = (type, act) => frame.addEventListener(type, (event) => {
      const name = castleOf(event);
      if (name) act(name, event);
    });
    let pointer = 'mouse';
    on('pointerdown', (name, event) => { pointer = event.pointerType; });
    // A press anywhere on the picture leaves the focus where it was (a
    // castle no longer open, or the picture beside a castle that has just
    // moved, would drop it to the page's body); the keyboard reaches the
    // castles by Tab.
    frame.addEventListener('mousedown', (event) => event.preventDefault());
    on('click', (name) => this.choose(name, pointer !== 'touch'));
    on('keydown', (name, event) => {
      if (event.key !== 'Enter' && event.key !== ' ') return;
      event.preventDefault();
      this.choose(name, true);
    });
    on('focusin', (name) => this.look(name));
    on('pointerover', (name) => this.look(name));
  }

  // What Game told, an event's bytes (JSON in GBK).
  event(bytes) {
    this.fedAt = performance.now();
    this.events.take(this.decoder.decode(bytes));
  }

  // The user typed a line into the terminal.
  answered() {
    this.events.answered();
  }

  // Whether the program waits for a key (its pause).
  awaitingKey(yes) {
    this.keyAwaited = yes;
    this.offerChoices();
  }

  // A new run: nothing drawn until its map is told.
  reset() {
    this.events = new GameEvents((state) => this.show(state));
    this.decoder = new TextDecoder('gbk');
    this.mapText = '';
    this.state = null;
    this.places = null;
    this.keyAwaited = false;
    this.stopReplay();
    ++this.asked;
    this.figure.hidden = true;
    delete this.figure.dataset.settled;
    this.offerChoices();
  }

  // The side shows where the picture or a button does.
  showSide() {
    this.side.hidden = this.figure.hidden && this.choices.hidden;
  }

  // The run ended: nothing can be typed any more, and the words of the
  // game under way are gone with it.
  ended() {
    this.keyAwaited = false;
    if (this.state) this.show({ ...this.state, awaitingMove: false, menu: null, play: null, answer: null });
    this.offerChoices();
  }

  show(state) {
    if (state.answer !== this.state?.answer) this.newAnswer(state.answer);
    this.state = state;
    this.offerChoices();
    const mapText = JSON.stringify(state.map);
    if (mapText === this.mapText) {
      this.mark();
      return;
    }
    this.mapText = mapText;
    this.places = null;  // the marks wait for the new map's places
    this.layOut(state.map);
  }

  // The menu's items, or the pause's key, as buttons.
  offerChoices() {
    const offered = [];
    if (this.keyAwaited) offered.push(['继续（任意键） Continue', () => this.player.pressKey()]);
    for (const item of this.state?.menu ?? []) offered.push([`${item.key}.${item.words}`, () => this.answer(item.key)]);
    const buttons = offered.map(([words, act]) => {
      const button = document.createElement('button');
      button.type = 'button';
      button.textContent = words;
      button.addEventListener('click', act, { once: true });
      return button;
    });
    const hadFocus = this.choices.contains(document.activeElement);
    this.choices.replaceChildren(...buttons);
    this.choices.hidden = buttons.length === 0;
    this.showSide();
    if (hadFocus) (buttons[0] ?? this.player.focusTarget()).focus();
  }

  // A menu item chosen: typed once, and offered no more.
  answer(key) {
    this.events.answered();
    this.player.enter(key, { focus: false });
  }

  // The map drawn once its places are known (a map shown since wins).
  async layOut(map) {
    const asked = ++this.asked;
    if (!map || map.castles.length === 0) {
      this.figure.hidden = true;
      this.showSide();
      return;
    }
    const from = this.fedAt;
    let first = true;
    const show = (places, settled) => {
      // A castle with the focus in the settling picture has it in the settled one.
      const focused = this.marks.contains(document.activeElement) ? document.activeElement.dataset.castle : null;
      this.draw(map, places);
      this.mark();
      if (focused) this.castles.get(focused)?.group.focus();
      this.figure.dataset.settled = String(settled);
      // From the map's telling to the first frame that shows it: the benchmark's figure.
      if (first) requestAnimationFrame(() => performance.measure('map drawn', { start: from }));
      first = false;
    };
    const places = await layOut(map, () => asked === this.asked, (settling) => show(settling, false));
    if (places) show(places, true);
  }

  // Roads in SVG under the castles and every word, which are the page's own
  // elements placed over it: a checker and a screen reader read them as text.
  draw(map, places) {
    this.svg.replaceChildren();
    this.marks.replaceChildren();
    this.castles = new Map();
    this.roads = new Map();
    this.map = map;
    this.places = places;
    this.figure.hidden = false;
    this.showSide();
    const words = placeWords(map, places);
    this.fit([...words.notes.values(), ...words.dangers.values()]);
    const roads = element('g', { class: 'roads' }, this.svg);
    this.trails = ['trail', 'trail walk'].map((kind) => element('polyline', { class: kind, 'aria-hidden': 'true' }, this.svg));
    for (const road of map.roads) this.roads.set(pairKey(road.from, road.to), this.drawRoad(road, roads, words.dangers.get(road)));
    for (const castle of map.castles) this.castles.set(castle.name, this.drawCastle(castle, words.notes.get(castle.name)));
  }

  // An element of the page over the picture, centred on (x, y).
  place(tag, className, { x, y }) {
    const made = document.createElement(tag);
    made.className = className;
    made.style.left = `${((x - this.box.left) / this.box.width) * 100}%`;
    made.style.top = `${((y - this.box.top) / this.box.height) * 100}%`;
    this.marks.append(made);
    return made;
  }

  // label: where its danger goes; none past labelledRoads roads, nor where
  // a crowded map left it no clear place (its name still says it).
  drawRoad(road, parent, label) {
    const group = element('g', { class: 'road', role: 'img', 'aria-label': roadName(road) }, parent);
    const from = this.places.get(road.from);
    const to = this.places.get(road.to);
    if (road.from === road.to) element('circle', { cx: from.x, cy: from.y - radius * 1.5, r: radius * 0.7 }, group);
    else element('line', { x1: from.x, y1: from.y, x2: to.x, y2: to.y }, group);
    // The road's name says its danger: the number on the picture is for
    // eyes alone, drawn by the style sheet, under the castles and their notes.
    if (label?.clear) {
      const danger = this.place('span', 'danger', label);
      danger.dataset.danger = road.danger;
      danger.setAttribute('aria-hidden', 'true');
    }
    return group;
  }

  // A castle shows its letter and wealth, which begin its name; its note
  // sits apart, where placeWords put it, so that what the castle shows stays
  // its name's start.
  drawCastle(castle, notePlace) {
    const place = this.places.get(castle.name);
    const group = this.place('div', 'castle', place);
    const part = (className, text) => {
      const made = document.createElement('span');
      made.className = className;
      made.textContent = text;
      made.setAttribute('aria-hidden', 'true');  // the castle's name says it
      return made;
    };
    group.append(part('letter', castle.name), ' ', part('wealth', castle.wealth));
    group.dataset.castle = castle.name;
    const note = this.place('span', 'note', notePlace);
    note.setAttribute('aria-hidden', 'true');
    note.hidden = !notePlace.clear;  // the castle's name says it all the same
    return { group, note };
  }

  // The picture's box around every castle, loop and word; its unit, what
  // one of the layout's pixels is on the screen: never scaled below what
  // keeps its numbers readable, nor, under a finger, below a finger's target.
  fit(words) {
    const castles = [...this.places.values()].map(({ x, y }) => ({ x, y, width: radius * 2, height: radius * 5.4 }));
    const boxes = [...castles, ...words];
    const margin = radius / 2;
    const left = Math.min(...boxes.map((box) => box.x - box.width / 2)) - margin;
    const top = Math.min(...boxes.map((box) => box.y - box.height / 2)) - margin;
    const width = Math.max(...boxes.map((box) => box.x + box.width / 2)) - left + margin;
    const height = Math.max(...boxes.map((box) => box.y + box.height / 2)) - top + margin;
    this.box = { left, top, width, height };
    this.svg.setAttribute('viewBox', `${left} ${top} ${width} ${height}`);
    this.canvas.style.setProperty('--unit', `calc(100cqw / ${width})`);
    this.canvas.style.setProperty('--readable', `${Math.ceil(width * readable)}px`);
    this.canvas.style.setProperty('--fingers', `${Math.ceil(width * smallest)}px`);
    this.canvas.style.maxWidth = `${Math.ceil(width)}px`;
  }

  // A tap or Enter on a castle: a move where the warrior can go there (once:
  // the question is answered), the castle's path in a route answer,
  // nothing elsewhere.
  choose(name, focusTerminal) {
    if (this.tappable(name)) {
      this.events.answered();
      this.player.enter(name, { focus: focusTerminal });
      return;
    }
    this.look(name);
  }

  look(name) {
    if (this.state?.answer?.kind !== 'bestHp') return;
    this.chosen = name;
    this.mark();
  }

  tappable(name) {
    const play = this.state?.play;
    return Boolean(play && this.state.awaitingMove && play.open.some((road) => road.to === name));
  }

  newAnswer(answer) {
    this.chosen = null;
    this.stopReplay();
    const count = answer?.kind === 'bestHp' ? answer.steps.length : 0;
    this.steps.max = String(count);
    this.steps.value = String(count);
  }

  // The search played step by step from the start, or stopped.
  replay() {
    if (this.stopReplay()) return;
    if (Number(this.steps.value) >= Number(this.steps.max)) this.steps.value = '0';
    this.playButton.textContent = '暂停 Pause';
    this.mark();
    this.replaying = setInterval(() => {
      this.steps.value = String(Number(this.steps.value) + 1);
      this.mark();
      if (Number(this.steps.value) >= Number(this.steps.max)) this.stopReplay();
    }, 700);
  }

  // true where a replay was under way.
  stopReplay() {
    if (!this.replaying) return false;
    clearInterval(this.replaying);
    this.replaying = null;
    this.playButton.textContent = '播放 Play';
    return true;
  }

  // Every mark of the moment: classes, names, the trails and the words.
  mark() {
    if (!this.state || !this.places) return;
    const { play, answer } = this.state;
    const marks = { here: new Set(), open: new Set(), lit: new Set(), tree: new Set(), frontier: new Set(), tried: new Set() };
    const notes = new Map();
    let words;  // { caption, detail, trail, walk }: what is said, and the ways drawn
    const both = Boolean(answer && !play && this.bothButton.getAttribute('aria-pressed') === 'true');
    this.bothButton.parentElement.hidden = !answer || Boolean(play);
    this.compare.hidden = !both;
    this.stepper.hidden = both || answer?.kind !== 'bestHp' || answer.steps.length === 0;
    if (play) words = this.markPlay(play, marks);
    else if (both) words = this.markBoth(this.state.answers, marks, notes);
    else if (answer?.kind === 'bestHp') words = this.markBestHp(answer, marks, notes);
    else if (answer?.kind === 'bestWealth') words = this.markBestWealth(answer);
    else if (this.state.map) words = { caption: `地图：${this.map.castles.length} 座城堡，${this.map.roads.length} 条路。勇士从城堡${this.map.start}出发，到达城堡${this.map.goal}即胜利。` };
    else words = { caption: '' };
    for (const castle of this.map.castles) this.markCastle(castle, marks, notes.get(castle.name));
    for (const [key, group] of this.roads) {
      group.classList.toggle('open', marks.open.has(key));
      group.classList.toggle('tree', marks.tree.has(key));
      group.classList.toggle('tried', marks.tried.has(key));
    }
    const points = (names) => (names ?? []).filter((name) => this.places.has(name))
      .map((name) => `${this.places.get(name).x},${this.places.get(name).y}`).join(' ');
    this.trails[0].setAttribute('points', points(words.trail));
    this.trails[1].setAttribute('points', points(words.walk));
    this.figure.dataset.end = play?.end || '';
    this.caption.textContent = words.caption;
    this.detail.textContent = words.detail ?? '';
    this.follow();
  }

  // Where the picture is wider than its frame (a phone: castles never
  // smaller than a finger), it says so and keeps the warrior and the
  // castles he can go to in view.
  follow() {
    if (!this.places || this.figure.hidden) return;
    const wider = this.canvas.scrollWidth > this.view.clientWidth + 1;
    this.pan.hidden = !wider;
    const play = this.state?.play;
    if (!wider || !play) return;
    const names = [play.at, ...play.open.map((road) => road.to)];
    const xs = names.filter((name) => this.places.has(name))
      .map((name) => ((this.places.get(name).x - this.box.left) / this.box.width) * this.canvas.scrollWidth);
    const margin = this.canvas.scrollWidth * (radius * 1.5 / this.box.width);
    const [from, to] = [Math.min(...xs) - margin, Math.max(...xs) + margin];
    const here = xs[0];
    const width = this.view.clientWidth;
    // The whole group where it fits, else as much of it as fits around the warrior.
    const left = to - from <= width ? (from + to - width) / 2 : Math.min(Math.max(here - width / 2, from), to - width);
    this.view.scrollTo({ left: Math.max(0, left) });
  }

  markCastle(castle, marks, note) {
    const { group, note: noteMark } = this.castles.get(castle.name);
    const tappable = this.tappable(castle.name);
    const choosable = this.state.answer?.kind === 'bestHp' && !this.state.play;
    group.classList.toggle('here', marks.here.has(castle.name));
    group.classList.toggle('open', tappable);
    group.classList.toggle('lit', marks.lit.has(castle.name));
    group.classList.toggle('frontier', marks.frontier.has(castle.name));
    const { start, goal } = this.map;
    group.classList.toggle('start', castle.name === start);
    group.classList.toggle('goal', castle.name === goal);
    const role = castle.name === start ? '，起点' : castle.name === goal ? '，终点' : '';
    const label = `${castle.name} ${castle.wealth}：城堡${castle.name}，财富值 ${castle.wealth}${role}${note ? `，${note.words}` : ''}`;
    group.setAttribute('aria-label', tappable ? `${label}，前往` : label);
    group.setAttribute('role', tappable || choosable ? 'button' : 'img');
    if (tappable || choosable) group.setAttribute('tabindex', '0');
    else group.removeAttribute('tabindex');
    if (marks.here.has(castle.name)) group.setAttribute('aria-current', 'location');
    else group.removeAttribute('aria-current');
    noteMark.textContent = note ? note.short : '';
  }

  markPlay(play, marks) {
    marks.here.add(play.at);
    for (const road of play.end ? [] : play.open) marks.open.add(pairKey(play.at, road.to));
    const trail = play.way;
    const state = `血量：${play.hp} 财富值：${play.wealth}`;
    const way = `走过的路：${route(play.way)}。`;
    if (play.end === 'won') return { caption: `胜利！勇士到达城堡${play.at}。${state}。`, detail: way, trail };
    if (play.end === 'lost') return { caption: `失败：勇士在城堡${play.at}血量耗尽。${state}。`, detail: way, trail };
    if (play.end === 'stuck') return { caption: `城堡${play.at}没有通往其他城堡的路，游戏无法继续。`, detail: way, trail };
    const open = play.open.map((road) => `城堡${road.to}（危险值 ${road.danger}）`).join('、');
    return { caption: `勇士在城堡${play.at}，${state}。可去：${open || '无'}。`, detail: way, trail };
  }

  // The search as it stood after the slider's steps: the castles settled
  // with their totals and the tree of their roads, the frontier with its
  // waiting totals, the roads the last step tried.
  markBestHp(answer, marks, notes) {
    const count = Number(this.steps.value);
    const moment = searchAt(answer.steps, count);
    const final = new Map(answer.castles.map((castle) => [castle.name, castle]));
    for (const castle of answer.castles) {
      if (!castle.path) notes.set(castle.name, { short: '无路', words: `从城堡${this.map.start}出发无路可达` });
    }
    for (const [name, { total, from }] of moment.settled) {
      const castle = final.get(name);
      notes.set(name, {
        short: `危${total} 血${castle?.hp ?? ''}`,
        words: `最小危险值 ${total}，剩余血量 ${castle?.hp}，路线：${route(castle?.path ?? [name])}`,
      });
      marks.lit.add(name);
      if (from !== name) marks.tree.add(pairKey(from, name));
    }
    for (const [name, total] of moment.frontier) {
      marks.frontier.add(name);
      notes.set(name, { short: `候${total}`, words: `候选，目前危险值 ${total}` });
    }
    for (const road of moment.tried) marks.tried.add(pairKey(road.from, road.to));
    const all = answer.steps.length;
    this.steps.setAttribute('aria-valuetext', `第 ${count} 步，共 ${all} 步`);
    this.stepWords.textContent = `第 ${count}/${all} 步。${searchWords(moment)}`;
    const chosen = moment.settled.has(this.chosen) ? final.get(this.chosen) : null;
    return {
      trail: chosen?.path,
      caption: `生命值最高的路线：从城堡${this.map.start}出发到每座城堡的最小危险值（${moment.settled.size}/${final.size} 座已定）。`,
      detail: chosen ? `城堡${chosen.name}：最小危险值 ${chosen.total}，剩余血量 ${chosen.hp}，路线：${route(chosen.path)}`
        : '选择一座城堡，看它的路线。',
    };
  }

  // Both routes at once: the least-danger route to P with its danger and HP
  // at each castle, beside the greedy walk step by step, where HP runs out
  // marked; the numbers all the program's.
  markBoth({ bestHp, bestWealth }, marks, notes) {
    const castles = new Map(bestHp.castles.map((castle) => [castle.name, castle]));
    const goal = castles.get(this.map.goal);
    const least = goal?.path ?? [];
    const [leastPart, greedyPart] = ['.least', '.greedy'].map((part) => this.compare.querySelector(part));
    const item = (text, className = '') => {
      const made = document.createElement('li');
      made.textContent = text;
      made.className = className;
      return made;
    };
    leastPart.querySelector('p').textContent = goal?.path
      ? `危险值共 ${goal.total}，到达时剩余血量 ${goal.hp}：${route(least)}。` : `从城堡${this.map.start}出发无路可达城堡${this.map.goal}。`;
    leastPart.querySelector('ol').replaceChildren(...least.map((name) => {
      const castle = castles.get(name);
      return item(`城堡${name}：危险值累计 ${castle.total}，血量 ${castle.hp}`);
    }));
    const fell = bestWealth.steps.find((step) => step.to === bestWealth.diesAt);
    const last = bestWealth.steps.at(-1);
    greedyPart.querySelector('p').textContent = `危险值共 ${last?.spent ?? 0}，${fell ? `到城堡${fell.to}时血量耗尽` : `到达时剩余血量 ${last?.hp ?? bestWealth.hp}`}：` +
      `${route([bestWealth.start, ...bestWealth.steps.map((step) => step.to)])}。`;
    greedyPart.querySelector('ol').replaceChildren(item(`城堡${bestWealth.start}：出发，血量 ${bestWealth.hp}`),
      ...bestWealth.steps.map((step) => item(step.danger === null
        ? `城堡${step.to}：没有路通往这里`
        : `城堡${step.to}：路的危险值 ${step.danger}，累计 ${step.spent}，血量 ${step.hp}${step === fell ? '，血量耗尽' : ''}`,
      step === fell ? 'spent' : '')));
    for (const name of least) marks.lit.add(name);
    if (fell) notes.set(fell.to, { short: '血尽', words: '贪心走法到这里血量耗尽' });
    return {
      caption: `两条路线对照：生命值最高的路线${goal?.path ? `危险值 ${goal.total}` : `到不了城堡${this.map.goal}`}，贪心走法危险值 ${last?.spent ?? 0}。`,
      trail: least,
      walk: [bestWealth.start, ...bestWealth.steps.map((step) => step.to)],
    };
  }

  // The greedy walk as the program told it: each road's danger and the HP
  // a warrior would have left.
  markBestWealth(answer) {
    const walk = [answer.start, ...answer.steps.map((step) => step.to)];
    const end = answer.reachesO ? '' : '（到不了城堡O）';
    const caption = `财富值最高的路线${end}：${route(walk)}，财富值 ${answer.total}。`;
    const missing = answer.steps.findIndex((step) => step.danger === null);
    if (missing >= 0) {
      return { caption, walk, detail: `城堡${walk[missing]} 与 城堡${walk[missing + 1]} 之间没有路，这条路线走不通。` };
    }
    const danger = answer.steps.at(-1)?.spent ?? 0;
    const fell = answer.steps.find((step) => step.to === answer.diesAt);
    const left = answer.steps.at(-1)?.hp ?? answer.hp;
    const lasts = fell ? `勇士的 ${answer.hp} 点血量撑不住：到城堡${fell.to}时已耗尽。`
      : left > 0 ? `勇士的 ${answer.hp} 点血量够用，到达时剩 ${left}。` : `勇士到达时血量为 ${left}。`;
    return { caption, walk, detail: `沿途危险值共 ${danger}。${lasts}` };
  }
}
