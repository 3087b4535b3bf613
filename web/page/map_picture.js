// The map Game showed, drawn beside the terminal: castles and roads laid
// out by d3-force, the warrior's castle, the roads open from it and the way
// walked, and the two route answers, each stepped through as the program
// took its steps. All of it is what the program told (game_events.js): this
// puts together what each moment shows, its words (map_words.js) and the
// page's elements (map_view.js). A castle a road leads to from the
// warrior's can be tapped, and the menus' items and the pause are buttons:
// each types what a player would type.
import { Choices } from './choices.js';
import { searchQuestion, searchVerdict, walkQuestion, walkVerdict } from './guesses.js';
import { GameEvents } from './game_events.js';
import { layOut } from './map_layout.js';
import {
  bothWords, chosenWords, comparedNote, comparedWords, fellNote, mapCaption, playWords, queueWords, searchCaption, searchNotes,
  searchStepWords, searchTable, takenWords, walkCaption, walkDetail, walkStepWords,
} from './map_words.js';
import { MapEditor } from './map_editor.js';
import { MapView, pairKey } from './map_view.js';
import { Replay } from './replay.js';
import { searchAt, searchCode } from './search_steps.js';
import { roadsWalked, walkAt } from './walk_steps.js';

// A castle's marks and words as a moment has them.
class Marks {
  constructor() {
    this.castles = new Map();
    this.roads = new Map();
  }

  castle(name, className, more = {}) {
    const mark = this.castles.get(name) ?? { classes: [] };
    if (className) mark.classes.push(className);
    this.castles.set(name, { ...mark, ...more, classes: mark.classes });
  }

  road(from, to, className) {
    const key = pairKey(from, to);
    this.roads.set(key, [...(this.roads.get(key) ?? []), className]);
  }

  noted(notes) {
    for (const [name, note] of notes) this.castle(name, null, note);
  }
}

export class MapPicture {
  // figure: the page's figure for it; choices: where the menus' buttons go;
  // player: what a tap types, as a player would: enter(text, { focus })
  // types text and Enter (focus: the typing goes on in the terminal),
  // pressKey() answers the pause, focusTarget() the terminal's element.
  constructor(figure, choices, player) {
    this.figure = figure;
    this.side = figure.parentElement;  // the picture and the buttons, together
    this.player = player;
    const guarded = (act) => (...args) => this.guard(() => act(...args));
    this.replay = new Replay(guarded(() => this.mark()));
    this.view = new MapView(figure, {
      castle: guarded((name, how) => this.castle(name, how)),
      key: (name, event) => Boolean(this.guard(() => this.editor.editing && this.editor.key(name, event))),
      drag: guarded((name, dx, dy, first) => this.editor.move(name, dx, dy, first)),
      back: guarded(() => this.moved(() => this.replay.back())),
      forward: guarded(() => this.forward()),
      guessing: guarded((yes) => { this.guessing = yes; this.question = null; this.verdict = null; this.mark(); }),
      guess: guarded((choice) => this.guessed(choice)),
      playOrPause: guarded(() => this.moved(() => this.replay.toggle())),
      goTo: guarded((at) => this.moved(() => this.replay.goTo(at))),
      speed: guarded((every) => { this.replay.speed = every; this.mark(); }),
      both: guarded(() => { this.view.bothAsked = !this.view.bothAsked; this.mark(); }),
    });
    this.editor = new MapEditor(figure.querySelector('.map-editor'), figure.querySelector('.map-edit-open button'), {
      shown: guarded((draft, places) => this.drawDraft(draft, places)),
      ended: guarded(() => this.drawProgramMap()),
      save: (bytes, places) => {
        this.pinned = places;
        return player.playMap(bytes);
      },
    });
    this.choices = new Choices(choices, figure.querySelector('figcaption'), () => player.focusTarget());
    new ResizeObserver(guarded(() => this.view.refollow())).observe(this.view.view);
    this.layouts = 0;  // each layout's number: only the last one's places are drawn
    this.guessing = false;
    this.question = null;  // asked of the step ahead, where the learner guesses first
    this.verdict = null;
    this.reset();
  }

  // A fault of the picture is said beside it and never reaches the program.
  guard(act) {
    try {
      return act();
    } catch (error) {
      console.error(error);
      this.view.faulted(error);
      return undefined;
    }
  }

  // What Game told, an event's bytes (JSON in GBK).
  event(bytes) {
    this.fedAt = performance.now();
    this.guard(() => this.events.take(this.decoder.decode(bytes)));
  }

  // The user typed a line into the terminal.
  answered() {
    this.guard(() => this.events.answered());
  }

  // Whether the program waits for a key (its pause).
  awaitingKey(yes) {
    this.keyAwaited = yes;
    this.guard(() => this.offerChoices());
  }

  // A new run: nothing drawn until its map is told.
  reset() {
    this.events = new GameEvents((state) => this.show(state));
    this.decoder = new TextDecoder('gbk');
    this.mapText = '';
    this.state = null;
    this.keyAwaited = false;
    this.chosen = null;
    this.replay.reset(0);
    ++this.layouts;
    this.view.hide();
    delete this.figure.dataset.settled;
    this.offerChoices();
  }

  showSide() {
    this.side.hidden = this.figure.hidden && this.choices.group.hidden;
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
    this.view.bothAsked = false;
    this.layOut(state.map);
  }

  offerChoices() {
    const offered = [];
    if (this.keyAwaited) offered.push(['继续（任意键） Continue', () => this.player.pressKey()]);
    for (const item of this.state?.menu ?? []) {
      offered.push([`${item.key}.${item.words}`, () => {
        this.events.answered();
        this.player.enter(item.key, { focus: false });
      }]);
    }
    this.choices.offer(offered);
    this.showSide();
  }

  // The map drawn once its places are known (a map shown since wins).
  async layOut(map) {
    const layout = ++this.layouts;
    if (!map || map.castles.length === 0) {
      this.view.hide();
      this.showSide();
      return;
    }
    const from = this.fedAt;
    let first = true;
    const draw = (places, settled) => this.guard(() => {
      this.places = places;
      this.editor.offer(map, places);
      // An edit under way goes on over the new run's map.
      if (this.editor.editing) {
        this.editor.refresh({ fields: false });
        return;
      }
      this.view.draw(map, places);
      this.showSide();
      this.mark();
      this.figure.dataset.settled = String(settled);
      // From the map's telling to the first frame that shows it: the benchmark's figure.
      if (first) requestAnimationFrame(() => performance.measure('map drawn', { start: from }));
      first = false;
    });
    // A map saved from the editor keeps the places it was given there.
    const pinned = this.pinned && map.castles.every((castle) => this.pinned.has(castle.name)) ? this.pinned : null;
    this.pinned = null;
    const places = pinned ?? await layOut(map, () => layout === this.layouts, (settling) => draw(settling, false));
    if (places) draw(places, true);
  }

  // The map being edited, drawn where its castles are.
  drawDraft(draft, places) {
    this.view.draggable = true;
    this.view.draw(draft, places);
    this.mark();
  }

  // The editor left: the program's map again.
  drawProgramMap() {
    this.view.draggable = false;
    if (this.state?.map && this.places) this.view.draw(this.state.map, this.places);
    this.mark();
  }

  // A tap or Enter on a castle: a move where the warrior can go there (once:
  // the question is answered), the castle's path in the least-danger
  // answer, nothing elsewhere.
  castle(name, how) {
    if (this.editor.editing) {
      if (how !== 'look') this.editor.castle(name);
      return;
    }
    if (how !== 'look' && this.tappable(name)) {
      this.events.answered();
      this.player.enter(name, { focus: how !== 'touch' });
      return;
    }
    if (this.state?.answer?.kind !== 'bestHp' || this.state.play) return;
    this.chosen = name;
    this.mark();
  }

  tappable(name) {
    const play = this.state?.play;
    return Boolean(play && this.state.awaitingMove && play.open.some((road) => road.to === name));
  }

  // A move of the replay other than a guessed step: what was asked is dropped.
  moved(move) {
    this.question = null;
    this.verdict = null;
    move();
    this.mark();
  }

  // A step forward; guessing first, a question before it.
  forward() {
    const answer = this.state?.answer;
    if (!this.guessing || this.question || !answer) {
      this.question = null;
      this.replay.forward();
      return;
    }
    const ask = answer.kind === 'bestHp' ? searchQuestion : walkQuestion;
    this.question = ask(answer.kind === 'bestHp' ? answer.steps : answer, this.replay.at);
    this.verdict = null;
    if (this.question) this.mark();
    else this.replay.forward();
  }

  guessed(choice) {
    const answer = this.state.answer;
    const question = this.question;
    this.question = null;
    this.verdict = answer.kind === 'bestHp' ? searchVerdict(question, choice, answer.steps, this.replay.at)
      : walkVerdict(question, choice, answer, this.replay.at);
    this.replay.goTo(question.to);
    this.mark();
  }

  newAnswer(answer) {
    this.chosen = null;
    this.question = null;
    this.verdict = null;
    this.replay.reset(answer ? answer.steps.length : 0);
  }

  // Every mark and word of the moment.
  mark() {
    if (!this.state || !this.view.places) return;
    const editing = this.editor.editing;
    const { play, answer, map } = this.state;
    const both = Boolean(answer && !play && !editing && this.view.bothAsked);
    const marks = new Marks();
    let shown;
    if (editing) shown = this.markEdit(marks);
    else if (play) shown = this.markPlay(play, marks);
    else if (both) shown = this.markBoth(marks);
    else if (answer?.kind === 'bestHp') shown = this.markSearch(answer, marks);
    else if (answer?.kind === 'bestWealth') shown = this.markWalk(answer, marks);
    else shown = { caption: mapCaption(map) };
    if (!shown.search) this.view.searchAt(null);
    if (!shown.walk) this.view.walkAt(null);
    if (!shown.steps) this.view.stepperAt(null);
    this.view.compareWith(both ? shown.words : null, Boolean(answer && !play && !editing));
    marks.castle(map.start, 'start');
    marks.castle(map.goal, 'goal');
    this.view.show({ ...shown, castles: marks.castles, roads: marks.roads, end: play?.end });
  }

  markEdit(marks) {
    this.editor.marks(marks);
    return { caption: this.editor.caption(), detail: '' };
  }

  markPlay(play, marks) {
    marks.castle(play.at, 'here', { current: 'location' });
    for (const road of play.end ? [] : play.open) marks.road(play.at, road.to, 'open');
    for (const castle of this.state.map.castles) {
      if (this.tappable(castle.name)) marks.castle(castle.name, 'open', { tappable: true });
    }
    return { ...playWords(play), trail: play.way, follow: [play.at, ...play.open.map((road) => road.to)] };
  }

  steps(words) {
    const steps = { at: this.replay.at, all: this.replay.total, playing: this.replay.playing, speed: this.replay.speed, words,
      guessing: this.guessing, question: this.question, verdict: this.verdict };
    this.view.stepperAt(steps.all ? steps : null);
    return Boolean(steps.all);
  }

  // The search as it stood after the replay's steps: the castles settled
  // with their totals and the tree of their roads, the frontier, the pair
  // just taken, the roads it tried; beside it the queue, the program's
  // search and each castle's danger now.
  markSearch(answer, marks) {
    const count = this.replay.at;
    const moment = searchAt(answer.steps, count);
    const { start } = this.state.map;
    for (const castle of answer.castles) marks.castle(castle.name, null, { choosable: true });
    marks.noted(searchNotes(answer, moment, start));
    for (const [name, { from }] of moment.settled) {
      marks.castle(name, 'lit');
      if (from !== name) marks.road(from, name, 'tree');
    }
    for (const name of moment.frontier.keys()) marks.castle(name, 'frontier');
    if (moment.taken) marks.castle(moment.taken.castle, 'taken', { current: 'step' });
    for (const road of moment.tried) marks.road(road.from, road.to, 'tried');
    const steps = this.steps(searchStepWords(moment, count, answer.steps.length));
    // While the learner guesses, the queue and the table would give it away.
    this.view.searchAt(this.question ? null : {
      taken: takenWords(moment.taken),
      queue: queueWords(moment.queue),
      code: searchCode,
      line: moment.line,
      table: searchTable(answer, moment),
    });
    const final = new Map(answer.castles.map((castle) => [castle.name, castle]));
    const chosen = moment.settled.has(this.chosen) ? final.get(this.chosen) : null;
    const step = moment.taken ? [moment.taken.castle, ...moment.tried.map((road) => road.to)] : [start];
    return {
      trail: chosen?.path,
      caption: searchCaption(this.state.map, moment, answer),
      detail: chosenWords(chosen),
      follow: step,
      search: true,
      steps,
    };
  }

  // The greedy walk as it stood after the replay's steps: the way so far,
  // the neighbours last compared and the one chosen, where HP ran out.
  markWalk(answer, marks) {
    const count = this.replay.at;
    const moment = walkAt(answer, count);
    const compared = moment.step?.compared ?? [];
    for (const [name, wealth] of compared) marks.castle(name, 'compared', comparedNote(wealth));
    marks.castle(moment.at, 'here', { current: 'step' });
    if (moment.fell) marks.castle(moment.fell.to, null, fellNote);
    const steps = this.steps(walkStepWords(answer, moment, count));
    this.view.walkAt({ compared: comparedWords(moment.step) });
    return {
      caption: walkCaption(answer),
      detail: walkDetail(answer),
      walked: roadsWalked(moment.way, answer.steps.slice(0, count)),
      follow: [moment.at, ...compared.map(([name]) => name)],
      walk: true,
      steps,
    };
  }

  // Both routes at once: the least-danger route to P beside the greedy
  // walk, where HP runs out marked; the numbers all the program's.
  markBoth(marks) {
    const { answers, map } = this.state;
    const words = bothWords(answers, map);
    for (const name of words.least) marks.castle(name, 'route');
    if (words.fell) marks.castle(words.fell, null, fellNote);
    return {
      caption: words.caption,
      trail: words.least,
      walked: roadsWalked(words.walk, answers.bestWealth.steps),
      words,
    };
  }
}
