// The map picture's elements on the page, and nothing else: roads in SVG
// under the castles and every word, which are the page's own elements
// placed over it, so that a checker and a screen reader read them as text;
// the replay's controls and panels; the comparison. It is told what to show
// (map_picture.js) and tells what the user did through the handlers given.
import { placeWords, radius } from './map_layout.js';

const svgNames = 'http://www.w3.org/2000/svg';
const smallest = 44 / (2 * radius);  // the scale below which a target is too small
const readable = 0.8;  // the scale below which a danger's digits are under 12 px

function element(name, attributes = {}, parent = null) {
  const made = document.createElementNS(svgNames, name);
  for (const [key, value] of Object.entries(attributes)) made.setAttribute(key, value);
  if (parent) parent.append(made);
  return made;
}

function item(tag, text, className = '') {
  const made = document.createElement(tag);
  made.textContent = text;
  if (className) made.className = className;
  return made;
}

export const pairKey = (a, b) => [a, b].sort().join('\u0000');
const roadName = (road) => `城堡${road.from} 与 城堡${road.to} 之间的路，危险值 ${road.danger}`;

export class MapView {
  // handlers: castle(name, how) with how 'click', 'touch', 'key' or 'look';
  // key(name, event), true where it took the key; drag(name, dx, dy, first);
  // back(), playOrPause(), forward(), goTo(step), speed(ms), both(),
  // guessing(yes), guess(choice).
  constructor(figure, handlers) {
    this.figure = figure;
    const part = (selector) => figure.querySelector(selector);
    this.view = part('.map-view');
    this.canvas = part('.map-canvas');
    this.svg = part('svg');
    this.marks = part('.map-marks');
    this.caption = part('figcaption');
    this.detail = part('.map-detail');
    this.pan = part('.map-pan');
    this.fault = part('.map-fault');
    this.stepper = part('.map-steps');
    this.slider = this.stepper.querySelector('input');
    this.playButton = this.stepper.querySelector('.play');
    this.stepWords = this.stepper.querySelector('output');
    this.speedChoice = this.stepper.querySelector('select');
    this.guessButton = this.stepper.querySelector('.guess');
    this.guessPart = this.stepper.querySelector('.map-guess');
    this.guessSaid = this.stepper.querySelector('.map-guess-said');
    this.search = part('.map-search');
    this.walk = part('.map-walk');
    this.bothButton = part('.map-both button');
    this.compare = part('.map-compare');
    this.handlers = handlers;
    this.stepper.querySelector('.back').addEventListener('click', () => handlers.back());
    this.stepper.querySelector('.on').addEventListener('click', () => handlers.forward());
    this.playButton.addEventListener('click', () => handlers.playOrPause());
    this.slider.addEventListener('input', () => handlers.goTo(Number(this.slider.value)));
    this.speedChoice.addEventListener('change', () => handlers.speed(Number(this.speedChoice.value)));
    this.bothButton.addEventListener('click', () => handlers.both());
    this.guessButton.addEventListener('click', () => handlers.guessing(this.guessButton.getAttribute('aria-pressed') !== 'true'));
    this.listen();
    this.castles = new Map();
    this.roads = new Map();
    this.places = null;
    this.drags = false;
  }

  get draggable() { return this.drags; }

  set draggable(yes) {
    this.drags = yes;
    this.canvas.classList.toggle('editing', yes);
  }

  get bothAsked() { return this.bothButton.getAttribute('aria-pressed') === 'true'; }

  set bothAsked(yes) { this.bothButton.setAttribute('aria-pressed', String(yes)); }

  // On the picture's frame, for every castle at once.
  listen() {
    const castleOf = (event) => event.target.closest?.('.castle')?.dataset.castle;
    const on = (type, act) => this.view.addEventListener(type, (event) => {
      const name = castleOf(event);
      if (name) act(name, event);
    });
    let pointer = 'mouse';
    on('pointerdown', (name, event) => { pointer = event.pointerType; });
    // A press anywhere on the picture leaves the focus where it was (a
    // castle no longer open, or the picture beside a castle that has just
    // moved, would drop it to the page's body); the keyboard reaches the
    // castles by Tab.
    this.view.addEventListener('mousedown', (event) => event.preventDefault());
    on('click', (name) => this.handlers.castle(name, pointer === 'touch' ? 'touch' : 'click'));
    on('keydown', (name, event) => {
      if (this.handlers.key(name, event)) {
        event.preventDefault();
        return;
      }
      if (event.key !== 'Enter' && event.key !== ' ') return;
      event.preventDefault();
      this.handlers.castle(name, 'key');
    });
    this.listenForDrags(on);
    on('focusin', (name) => this.handlers.castle(name, 'look'));
    on('pointerover', (name) => this.handlers.castle(name, 'look'));
  }

  // Where castles may be dragged (the editor), a press and a move on one
  // drags it: handlers.drag(name, dx, dy, first) in the layout's units; the
  // click that ends a drag chooses nothing.
  listenForDrags(on) {
    let drag = null;
    on('pointerdown', (name, event) => {
      if (!this.draggable) return;
      drag = { name, x: event.clientX, y: event.clientY, moved: false, pointer: event.pointerId };
      event.target.closest('.castle').setPointerCapture?.(event.pointerId);
    });
    this.view.addEventListener('pointermove', (event) => {
      if (!drag || event.pointerId !== drag.pointer) return;
      const scale = this.box.width / this.canvas.getBoundingClientRect().width;
      const [dx, dy] = [(event.clientX - drag.x) * scale, (event.clientY - drag.y) * scale];
      if (!drag.moved && Math.hypot(dx, dy) < 4 * scale) return;
      this.handlers.drag(drag.name, dx, dy, !drag.moved);
      Object.assign(drag, { x: event.clientX, y: event.clientY, moved: true });
      event.preventDefault();
    });
    // The click of the same press, if any, comes before any timer.
    const end = () => {
      if (drag?.moved) {
        this.dragged = true;
        setTimeout(() => { this.dragged = false; });
      }
      drag = null;
    };
    this.view.addEventListener('pointerup', end);
    this.view.addEventListener('pointercancel', end);
    this.view.addEventListener('click', (event) => {
      if (!this.dragged) return;
      this.dragged = false;
      event.stopPropagation();
    }, true);
  }

  hide() {
    this.figure.hidden = true;
    this.places = null;
  }

  // The map at places: every road, castle and word made anew.
  draw(map, places) {
    const focused = this.marks.contains(document.activeElement) ? document.activeElement.dataset.castle : null;
    this.svg.replaceChildren();
    this.marks.replaceChildren();
    this.castles = new Map();
    this.roads = new Map();
    this.map = map;
    this.places = places;
    this.figure.hidden = false;
    const words = placeWords(map, places);
    this.fit([...words.notes.values(), ...words.dangers.values()]);
    const roads = element('g', { class: 'roads' }, this.svg);
    this.trail = element('polyline', { class: 'trail', 'aria-hidden': 'true' }, this.svg);
    this.walkGroup = element('g', { 'aria-hidden': 'true' }, this.svg);
    for (const road of map.roads) this.roads.set(pairKey(road.from, road.to), this.drawRoad(road, roads, words.dangers.get(road)));
    for (const castle of map.castles) this.castles.set(castle.name, this.drawCastle(castle, words.notes.get(castle.name)));
    // A castle with the focus in the settling picture has it in the settled one.
    if (focused) this.castles.get(focused)?.group.focus();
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

  // label: where its danger goes, if anywhere (its name says it all the same).
  drawRoad(road, parent, label) {
    const group = element('g', { class: 'road', role: 'img', 'aria-label': roadName(road) }, parent);
    const from = this.places.get(road.from);
    const to = this.places.get(road.to);
    if (road.from === road.to) element('circle', { cx: from.x, cy: from.y - radius * 1.5, r: radius * 0.7 }, group);
    else element('line', { x1: from.x, y1: from.y, x2: to.x, y2: to.y }, group);
    // The number on the picture is for eyes alone, drawn by the style sheet,
    // under the castles and their notes.
    if (label?.clear) {
      const danger = this.place('span', 'danger', label);
      danger.dataset.danger = road.danger;
      danger.setAttribute('aria-hidden', 'true');
    }
    return group;
  }

  // A castle shows its letter and wealth, which begin its name; its note
  // sits apart, where placeWords put it.
  drawCastle(castle, notePlace) {
    const group = this.place('div', 'castle', this.places.get(castle.name));
    const part = (className, text) => {
      const made = item('span', text, className);
      made.setAttribute('aria-hidden', 'true');  // the castle's name says it
      return made;
    };
    group.append(part('letter', castle.name), ' ', part('wealth', castle.wealth));
    group.dataset.castle = castle.name;
    const note = this.place('span', 'note', notePlace);
    note.setAttribute('aria-hidden', 'true');
    note.hidden = !notePlace.clear;  // the castle's name says it all the same
    return { group, note, castle };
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

  // Every mark of the moment. shown: { castles: name -> { classes, note,
  // words, tappable, choosable, current }, roads: key -> classes, trail:
  // names, walked: [[from, to]], caption, detail, end, follow: names }.
  show(shown) {
    if (!this.places) return;
    for (const [name, { group, note, castle }] of this.castles) {
      const mark = shown.castles.get(name) ?? { classes: [] };
      group.className = ['castle', ...mark.classes].join(' ');
      const role = name === this.map.start ? '，起点' : name === this.map.goal ? '，终点' : '';
      const label = `${name} ${castle.wealth}：城堡${name}，财富值 ${castle.wealth}${role}${mark.words ? `，${mark.words}` : ''}`;
      group.setAttribute('aria-label', mark.tappable ? `${label}，前往` : label);
      group.setAttribute('role', mark.tappable || mark.choosable ? 'button' : 'img');
      if (mark.tappable || mark.choosable) group.setAttribute('tabindex', '0');
      else group.removeAttribute('tabindex');
      if (mark.current) group.setAttribute('aria-current', mark.current);
      else group.removeAttribute('aria-current');
      note.textContent = mark.note ?? '';
    }
    for (const [key, group] of this.roads) group.setAttribute('class', ['road', ...(shown.roads.get(key) ?? [])].join(' '));
    this.trail.setAttribute('points', this.points(shown.trail ?? []));
    this.walkGroup.replaceChildren(...runs(shown.walked ?? []).map((run) => element('polyline', { class: 'trail walk', points: this.points(run) })));
    this.figure.dataset.end = shown.end ?? '';
    this.caption.textContent = shown.caption;
    this.detail.textContent = shown.detail ?? '';
    this.follow(shown.follow ?? []);
  }

  points(names) {
    return names.filter((name) => this.places.has(name))
      .map((name) => `${this.places.get(name).x},${this.places.get(name).y}`).join(' ');
  }

  // Where the picture is wider than its frame (a phone: castles never
  // smaller than a finger), it says so, can be scrolled by the keyboard,
  // and keeps the castles named in view.
  follow(names) {
    if (!this.places || this.figure.hidden) return;
    const wider = this.canvas.scrollWidth > this.view.clientWidth + 1;
    this.pan.hidden = !wider;
    if (wider) this.view.setAttribute('tabindex', '0');
    else this.view.removeAttribute('tabindex');
    this.lastFollowed = names;
    if (!wider || names.length === 0) return;
    const xs = names.filter((name) => this.places.has(name))
      .map((name) => ((this.places.get(name).x - this.box.left) / this.box.width) * this.canvas.scrollWidth);
    if (xs.length === 0) return;
    const margin = this.canvas.scrollWidth * (radius * 1.5 / this.box.width);
    const [from, to] = [Math.min(...xs) - margin, Math.max(...xs) + margin];
    const here = xs[0];
    const width = this.view.clientWidth;
    // The whole group where it fits, else as much of it as fits around the first.
    const left = to - from <= width ? (from + to - width) / 2 : Math.min(Math.max(here - width / 2, from), to - width);
    this.view.scrollTo({ left: Math.max(0, left) });
  }

  // Followed again as the frame's width changes.
  refollow() {
    this.follow(this.lastFollowed ?? []);
  }

  // The replay's controls: hidden where steps is null, else at step of all.
  stepperAt(steps) {
    this.stepper.hidden = !steps;
    if (!steps) return;
    this.slider.max = String(steps.all);
    this.slider.value = String(steps.at);
    this.slider.setAttribute('aria-valuetext', `第 ${steps.at} 步，共 ${steps.all} 步`);
    this.playButton.textContent = steps.playing ? '暂停 Pause' : '播放 Play';
    this.speedChoice.value = String(steps.speed);
    this.stepWords.textContent = steps.words;
    this.guessButton.setAttribute('aria-pressed', String(steps.guessing));
    this.guessSaid.textContent = steps.verdict ?? '';
    this.guessPart.hidden = !steps.question;
    if (!steps.question) return;
    this.guessPart.querySelector('.map-guess-ask').textContent = steps.question.ask;
    this.guessPart.querySelector('.map-guess-options').replaceChildren(...steps.question.options.map((name) => {
      const button = item('button', `城堡${name}`);
      button.type = 'button';
      button.addEventListener('click', () => this.handlers.guess(name), { once: true });
      return button;
    }));
  }

  // The search's panel: the queue, the pair just taken, the program's
  // search with its line marked, each castle's danger now.
  searchAt(panel) {
    this.search.hidden = !panel;
    if (!panel) return;
    this.search.querySelector('.map-taken').textContent = panel.taken;
    this.search.querySelector('.map-queue ol').replaceChildren(...(panel.queue.length ? panel.queue.map((words) => item('li', words))
      : [item('li', '（空）empty', 'empty')]));
    this.search.querySelector('.map-code ol').replaceChildren(...panel.code.map((line, i) => {
      const made = item('li', line);
      if (i === panel.line) made.setAttribute('aria-current', 'step');
      return made;
    }));
    this.search.querySelector('tbody').replaceChildren(...panel.table.map((row) => {
      const made = document.createElement('tr');
      made.className = row.state === '已定' ? 'settled' : row.state === '候选' ? 'waiting' : '';
      const head = item('th', row.name);
      head.scope = 'row';
      made.append(head, item('td', row.total), item('td', row.from), item('td', row.state));
      return made;
    }));
  }

  // The walk's panel: the neighbours compared, the one chosen marked.
  walkAt(panel) {
    this.walk.hidden = !panel;
    if (!panel) return;
    this.walk.querySelector('ul').replaceChildren(...(panel.compared.length
      ? panel.compared.map(({ words, chosen }) => item('li', words, chosen ? 'chosen' : ''))
      : [item('li', '（这一步没有比较）nothing compared')]));
  }

  // The comparison: hidden where words is null.
  compareWith(words, offered) {
    this.bothButton.parentElement.hidden = !offered;
    this.compare.hidden = !words;
    const [least, greedy] = ['.least', '.greedy'].map((part) => this.compare.querySelector(part));
    least.querySelector('p').textContent = words?.leastSummary ?? '';
    least.querySelector('ol').replaceChildren(...(words?.leastItems ?? []).map((text) => item('li', text)));
    greedy.querySelector('p').textContent = words?.greedySummary ?? '';
    greedy.querySelector('ol').replaceChildren(...(words?.greedyItems ?? []).map(({ text, spent }) => item('li', text, spent ? 'spent' : '')));
  }

  // A fault of the picture's own, said beside it; the program plays on.
  faulted(error) {
    this.fault.hidden = false;
    this.fault.textContent = `地图图示出错（${error.message || error}），程序照常运行。 The picture failed; the program plays on.`;
  }
}

// Roads walked one after another, as runs of castles drawn as one line each.
function runs(roads) {
  const made = [];
  for (const [from, to] of roads) {
    const last = made.at(-1);
    if (last && last.at(-1) === from) last.push(to);
    else made.push([from, to]);
  }
  return made;
}
