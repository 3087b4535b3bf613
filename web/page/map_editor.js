// The map edited in the page: castles added, moved, renamed away and
// given a wealth; roads added, removed and given a danger; each change
// undone in turn; a random map for practice. Game's own loader is asked of
// every version (map_check.js), and the map is saved as map.txt only where
// it takes it all; Game then starts again on it. The picture shows the map
// being edited (map_picture.js draws it); this is the editor's panel and
// its state.
import { loaderSays } from './map_check.js';
import {
  addCastle, addRoad, deleteCastle, deleteRoad, hasRoad, mapText, randomMap, roadBetween, setDanger, setWealth,
} from './map_edits.js';
import { layOut, radius } from './map_layout.js';

const step = radius / 2;  // how far an arrow key moves a castle
const arrows = { ArrowLeft: [-step, 0], ArrowRight: [step, 0], ArrowUp: [0, -step], ArrowDown: [0, step] };
const roadWords = (road) => `城堡${road.from} 与 城堡${road.to}`;

export class MapEditor {
  // panel: the editor's section; opener: the button that begins it;
  // shown(draft, places) draws what is edited; ended() goes back to the
  // program's map; save(bytes, places) saves map.txt and plays it.
  constructor(panel, opener, { shown, ended, save }) {
    this.panel = panel;
    this.opener = opener;
    this.shown = shown;
    this.ended = ended;
    this.saveMap = save;
    this.draft = null;
    const part = (selector) => panel.querySelector(selector);
    this.castlePart = part('.map-edit-castle');
    this.roadPart = part('.map-edit-road');
    this.roadList = part('.map-edit-roads ul');
    this.said = part('.map-edit-said');
    this.roadButton = part('.add-road');
    this.saveButton = part('.save');
    const on = (selector, type, act) => part(selector).addEventListener(type, act);
    on('.add-castle', 'click', () => this.change(addCastle(this.draft), (map) => { this.selected = { castle: map.castles.at(-1).name }; }));
    on('.add-road', 'click', () => this.armRoad(!this.addingRoad));
    on('.undo', 'click', () => this.undo());
    on('.random', 'click', () => this.random());
    on('.wealth', 'input', (event) => this.change(setWealth(this.draft, this.selected.castle, event.target.value.trim()), null, false));
    on('.danger', 'input', (event) => {
      const [a, b] = this.selected.road;
      this.change(setDanger(this.draft, a, b, event.target.value.trim()), null, false);
    });
    on('.delete-castle', 'click', () => this.removeCastle());
    on('.delete-road', 'click', () => this.change(deleteRoad(this.draft, ...this.selected.road), () => { this.selected = null; }));
    on('.save', 'click', () => this.save());
    on('.cancel', 'click', () => this.end());
    opener.addEventListener('click', () => this.begin(this.offered.map, this.offered.places));
    this.addingRoad = false;  // the next two castles tapped are a new road's ends
    this.checking = null;  // the text the loader is being asked of
    this.checked = null;  // the last text it answered for
  }

  get editing() { return this.draft !== null; }

  // The map the program showed, offered for editing (null: none is).
  offer(map, places) {
    this.offered = map && places ? { map, places } : null;
    this.opener.parentElement.hidden = !this.offered || this.editing;
  }

  begin(map, places) {
    this.draft = {
      castles: map.castles.map(({ name, wealth }) => ({ name, wealth: String(wealth) })),
      roads: map.roads.map(({ from, to, danger }) => ({ from, to, danger: String(danger) })),
    };
    this.places = new Map(places);
    this.history = [];
    this.selected = null;
    this.roadFrom = null;
    this.addingRoad = false;
    this.checked = null;
    this.panel.hidden = false;
    this.opener.parentElement.hidden = true;
    this.refresh();
    this.panel.querySelector('h2').scrollIntoView?.({ block: 'nearest' });
  }

  end() {
    this.draft = null;
    this.panel.hidden = true;
    this.ended();
    this.offer(this.offered?.map, this.offered?.places);
  }

  // A new version of the map, kept for undo (typing in a field changes the
  // version it is in rather than making one at every key).
  change(map, then = null, kept = true) {
    if (!map) return;
    if (kept) this.history.push({ draft: this.draft, places: new Map(this.places), selected: this.selected });
    this.draft = map;
    for (const castle of map.castles) if (!this.places.has(castle.name)) this.places.set(castle.name, this.freePlace());
    then?.(map);
    this.refresh({ fields: kept });
  }

  undo() {
    const last = this.history.pop();
    if (!last) return;
    ({ draft: this.draft, places: this.places, selected: this.selected } = last);
    this.refresh();
  }

  // Beside the chosen castle, or right of the rightmost.
  freePlace() {
    const near = this.places.get(this.selected?.castle) ?? [...this.places.values()].reduce((a, b) => (b.x > a.x ? b : a), { x: 0, y: 0 });
    const taken = [...this.places.values()];
    for (let ring = 1; ; ++ring) {
      for (let turn = 0; turn < 8; ++turn) {
        const angle = (turn / 8) * 2 * Math.PI;
        const place = { x: near.x + Math.cos(angle) * radius * 3 * ring, y: near.y + Math.sin(angle) * radius * 3 * ring };
        if (taken.every((other) => Math.hypot(other.x - place.x, other.y - place.y) > radius * 2.6)) return place;
      }
    }
  }

  // The castle gone; the castles after it keep their places under their new letters.
  removeCastle() {
    const { map, renamed } = deleteCastle(this.draft, this.selected.castle);
    const oldName = new Map(renamed.map(([old, now]) => [now, old]));
    const before = this.places;
    this.change(map, () => {
      this.places = new Map(map.castles.map(({ name }) => [name, before.get(oldName.get(name) ?? name)]));
      this.selected = null;
      this.renamed = renamed;
    });
  }

  async random() {
    const count = Number(this.panel.querySelector('.random-castles').value);
    const roads = Number(this.panel.querySelector('.random-roads').value);
    if (!Number.isInteger(count) || count < 2 || count > 62 || !Number.isInteger(roads) || roads < 1) {
      this.said.textContent = '随机地图要 2 到 62 座城堡、至少 1 条路。 A random map takes 2 to 62 castles and at least one road.';
      return;
    }
    const map = randomMap(count, roads, Date.now());
    const numbers = { castles: map.castles.map((c) => ({ name: c.name, wealth: Number(c.wealth) })),
      roads: map.roads.map((r) => ({ ...r, danger: Number(r.danger) })) };
    const places = await layOut(numbers, () => this.editing);
    if (!places) return;
    this.history.push({ draft: this.draft, places: new Map(this.places), selected: this.selected });
    this.draft = map;
    this.places = places;
    this.selected = null;
    this.refresh();
  }

  armRoad(yes) {
    this.addingRoad = yes;
    this.roadFrom = null;
    this.refresh({ fields: false });
  }

  // A castle tapped, clicked or chosen by Enter while editing: chosen, or
  // an end of the road being added. A road that is there already is chosen.
  castle(name) {
    if (!this.addingRoad) {
      this.selected = { castle: name };
      this.refresh();
      return;
    }
    if (!this.roadFrom || this.roadFrom === name) {
      this.roadFrom = name;
      this.refresh({ fields: false });
      return;
    }
    const road = { road: [this.roadFrom, name] };
    this.addingRoad = false;
    this.roadFrom = null;
    if (hasRoad(this.draft, ...road.road)) {
      this.selected = road;
      this.refresh();
      return;
    }
    this.change(addRoad(this.draft, ...road.road), () => { this.selected = road; });
  }

  // A castle moved by dx, dy of the layout's units (a drag, an arrow key).
  move(name, dx, dy, kept) {
    if (kept) this.history.push({ draft: this.draft, places: new Map(this.places), selected: this.selected });
    const place = this.places.get(name);
    this.places.set(name, { x: place.x + dx, y: place.y + dy });
    this.shown(this.draft, this.places);
  }

  key(name, event) {
    const by = arrows[event.key];
    if (!by) return false;
    this.selected = { castle: name };
    this.move(name, by[0], by[1], true);
    return true;
  }

  // The marks the edit gives the picture.
  marks(marks) {
    if (this.selected?.castle) marks.castle(this.selected.castle, 'chosen', { words: '正在编辑', current: 'true' });
    if (this.roadFrom) marks.castle(this.roadFrom, 'open', { words: '新路的一端' });
    if (this.selected?.road) marks.road(...this.selected.road, 'tried');
    for (const castle of this.draft.castles) marks.castle(castle.name, null, { choosable: true });
  }

  caption() {
    const roadStep = this.addingRoad
      ? (this.roadFrom ? `新路从城堡${this.roadFrom}出发：再点另一座城堡。` : '添加道路：点第一座城堡。') : '';
    return `正在编辑地图：${this.draft.castles.length} 座城堡，${this.draft.roads.length} 条路。${roadStep}`;
  }

  // The panel and the picture as the draft now is; fields: the fields
  // filled again (not while one is typed in).
  refresh({ fields = true } = {}) {
    const castle = this.draft.castles.find((c) => c.name === this.selected?.castle);
    const road = this.selected?.road && roadBetween(this.draft, ...this.selected.road);
    if (this.selected && !castle && !road) this.selected = null;
    this.roadButton.setAttribute('aria-pressed', String(this.addingRoad));
    this.castlePart.hidden = !castle;
    this.roadPart.hidden = !road;
    if (castle) {
      this.castlePart.querySelector('.what').textContent = `城堡${castle.name}`;
      if (fields) this.castlePart.querySelector('input').value = castle.wealth;
    }
    if (road) {
      this.roadPart.querySelector('.what').textContent = roadWords(road);
      if (fields) this.roadPart.querySelector('input').value = road.danger;
    }
    if (fields) {
      this.roadList.replaceChildren(...this.draft.roads.map((r) => {
        const item = document.createElement('li');
        const button = document.createElement('button');
        button.type = 'button';
        button.textContent = `${r.from}–${r.to} ${r.danger}`;
        button.setAttribute('aria-label', `${roadWords(r)}之间的路，危险值 ${r.danger}`);
        button.addEventListener('click', () => { this.selected = { road: [r.from, r.to] }; this.refresh(); });
        item.append(button);
        return item;
      }));
    }
    this.shown(this.draft, this.places);
    this.check();
  }

  // The loader asked of this version, where it has not answered for it:
  // one version at a time, and then the latest, whose answer is said.
  async check() {
    const text = mapText(this.draft);
    if (text === this.checked || text === this.checking) return;
    this.saveButton.disabled = true;
    if (this.checking !== null) return;  // asked again of the latest once this answer comes
    this.checking = text;
    const bytes = new TextEncoder().encode(text);  // letters and digits: GBK as they are
    const said = await loaderSays(bytes).catch((error) => `无法检查：${error.message || error}`);
    this.checking = null;
    if (!this.editing) return;
    if (mapText(this.draft) !== text) {
      this.check();
      return;
    }
    this.checked = text;
    this.verdict = said;
    const renamed = this.renamed?.length ? `改了名：${this.renamed.map(([old, now]) => `城堡${old} → 城堡${now}`).join('、')}。` : '';
    this.renamed = null;
    this.said.textContent = said ? `载入程序不接受这张地图：${said} The game's loader refuses this map.`
      : `${renamed}载入程序接受这张地图。 The game's loader takes this map.`;
    this.saveButton.disabled = Boolean(said);
  }

  async save() {
    if (this.verdict) return;
    const bytes = new TextEncoder().encode(mapText(this.draft));
    const places = this.places;
    this.draft = null;
    this.panel.hidden = true;
    await this.saveMap(bytes, places);
  }
}
