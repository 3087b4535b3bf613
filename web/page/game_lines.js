// What Game has shown, read from its own lines as the terminal got them:
// the map it drew (never map.txt itself, so a map is drawn as the program
// understood it), a game's moves, and the two route answers. Everything
// here follows the program's fixed texts.

const castleLine = /^城堡(.)\((-?\d+)\): ((?:\[->城堡. 危险值: -?\d+\])*)$/u;
const castleRoad = /\[->城堡(.) 危险值: (-?\d+)\]/gu;
const openRoad = /\[->城堡(.)\((-?\d+)\):  危险值: (-?\d+)\]/gu;
const standing = /^当前在城堡 (.) , 可去的城堡如下：$/u;
const status = /^当前勇士状态 \| 血量：(-?\d+) 财富值：(-?\d+)$/u;
const settled = /^城堡(.)：最小危险值 (-?\d+)，剩余血量 (-?\d+)，路线：(.*)$/u;
const unreached = /^城堡(.)：从城堡.出发无路可达$/u;
const walkLine = /^A(?: -> .)*$/u;  // the walk starts at A
// What a prompt leaves before the next line's text: the user's answer is
// not in the output, so the line after a prompt starts with it.
const prompts = /^(?:请选择：|请输入：|请输入要去的城堡：|没有该城堡，请重新输入：|不可以停下不走！请重新输入：|没有去往.城堡的路，请重新输入：|输入有误，游戏结束。)+/u;
const awaitingMove = /(?:请输入要去的城堡|请重新输入)：$/u;
// Escapes the terminal acts on; a clear (ED) or a form feed starts a new line.
const control = /\x1b\[[0-?]*[ -/]*[@-~]|\x1b[@-Z\\-_]|[\f]/gu;

const letters = (path) => path.split(' -> ');

// Reads the program's output as it comes; changed(state) is told after
// each piece that changed what there is to draw.
export class GameLines {
  constructor(changed) {
    this.changed = changed;
    this.pending = '';
    this.collecting = null;  // the castle lines of a map display under way
    this.state = { map: null, play: null, answer: null, awaitingMove: false };
  }

  // text: the output, decoded, in pieces of any size.
  feed(text) {
    let whole = this.pending + text;
    const unfinished = /\x1b(?:\[[0-?]*[ -/]*)?$/u.exec(whole);  // an escape the next piece ends
    if (unfinished) whole = whole.slice(0, unfinished.index);
    const lines = whole.replace(control, (escape) => (/[J\f]$/u.test(escape) ? '\n' : '')).split(/\r?\n/u);
    this.pending = lines.pop() + (unfinished ? unfinished[0] : '');
    let dirty = false;
    for (const line of lines) dirty = this.line(line.replace(prompts, '')) || dirty;
    const awaiting = Boolean(this.state.play && !this.state.play.end && awaitingMove.test(this.pending.replace(/\x1b.*$/u, '')));
    if (dirty || awaiting !== this.state.awaitingMove) {
      this.state = { ...this.state, awaitingMove: awaiting };
      this.changed(this.state);
    }
  }

  // One whole line; true where it changed the state.
  line(text) {
    if (text.startsWith(' 欢迎来到远征秘境游戏')) {
      this.collecting = [];
      return false;
    }
    if (this.collecting) return this.mapLine(text);
    const play = this.state.play;
    let found;
    if ((found = standing.exec(text))) return this.stand(found[1]);
    if (play && !play.end && play.open === null) return this.openRoads(text);
    if ((found = status.exec(text)) && play) return this.status(Number(found[1]), Number(found[2]));
    if (text === '游戏失败，不要灰心，重新再来！' && play) return this.end('lost');
    if (text === '游戏胜利！感谢游玩！最终勇者状态：' && play) return this.won();
    if (text === '这里没有通往A到P中其他城堡的路，游戏无法继续。' && play) return this.end('stuck');
    if (text === '===最优路线寻找===') {
      this.state = { ...this.state, play: null };
      this.routes = true;
      return true;
    }
    if (this.routes) return this.answerLine(text);
    return false;
  }

  mapLine(text) {
    const found = castleLine.exec(text);
    if (found) {
      const roads = [...found[3].matchAll(castleRoad)].map((road) => ({ to: road[1], danger: Number(road[2]) }));
      this.collecting.push({ name: found[1], wealth: Number(found[2]), roads });
      return false;
    }
    if (/^-+$/u.test(text)) return false;
    // The rules line (or anything else) ends the castles.
    const map = this.collecting;
    this.collecting = null;
    this.routes = false;
    this.state = { ...this.state, map: mapOf(map), play: null, answer: null };
    return true;
  }

  stand(castle) {
    const play = this.state.play;
    if (!play || play.end) {
      this.state = { ...this.state, answer: null, play: { way: [castle], at: castle, open: null, hp: 100, wealth: 0, end: null } };
      return true;
    }
    const way = play.at === castle ? play.way : [...play.way, castle];
    this.state = { ...this.state, play: { ...play, way, at: castle, open: null } };
    return true;
  }

  openRoads(text) {
    const open = [...text.matchAll(openRoad)].map((road) => ({ to: road[1], wealth: Number(road[2]), danger: Number(road[3]) }));
    this.state = { ...this.state, play: { ...this.state.play, open } };
    return true;
  }

  // A status after a move: the move is the open road whose danger and
  // castle's wealth account for the change (the lowest letter where two do).
  status(hp, wealth) {
    const play = this.state.play;
    let { way, at } = play;
    if (!play.end && play.open) {
      const road = play.open.find((r) => r.danger === play.hp - hp && r.wealth === wealth - play.wealth && r.to !== at);
      if (road) {
        at = road.to;
        way = [...way, at];
      }
    }
    this.state = { ...this.state, play: { ...play, way, at, open: play.end ? play.open : [], hp, wealth } };
    return true;
  }

  end(how) {
    this.state = { ...this.state, play: { ...this.state.play, end: how, open: [] } };
    return true;
  }

  // A win counts, even where the last road took the last HP.
  won() {
    const play = this.state.play;
    const way = play.at === 'P' ? play.way : [...play.way, 'P'];
    this.state = { ...this.state, play: { ...play, way, at: 'P', end: 'won', open: [] } };
    return true;
  }

  answerLine(text) {
    const answer = this.state.answer;
    let found;
    if (text === '最佳生命值路径结果如下：') return this.answer({ kind: 'bestHp', castles: [] });
    if (answer?.kind === 'bestHp' && (found = settled.exec(text))) {
      const castle = { name: found[1], total: Number(found[2]), hp: Number(found[3]), path: letters(found[4]) };
      return this.answer({ ...answer, castles: [...answer.castles, castle] });
    }
    if (answer?.kind === 'bestHp' && (found = unreached.exec(text))) {
      return this.answer({ ...answer, castles: [...answer.castles, { name: found[1], total: null, hp: null, path: null }] });
    }
    if (walkLine.test(text)) {
      this.walk = letters(text);
      return false;
    }
    if (this.walk && (found = /^(?:最高财富值|沿途财富值)：(-?\d+)$/u.exec(text))) {
      const reachesO = text.startsWith('最高');
      const walk = this.walk;
      this.walk = null;
      return this.answer({ kind: 'bestWealth', walk, total: Number(found[1]), reachesO });
    }
    return false;
  }

  answer(answer) {
    this.state = { ...this.state, answer };
    return true;
  }
}

// The castles and each road once (the display lists each from both ends).
function mapOf(lines) {
  const castles = lines.map(({ name, wealth }) => ({ name, wealth }));
  const roads = [];
  const seen = new Set();
  for (const { name, roads: from } of lines) {
    for (const { to, danger } of from) {
      const key = [name, to].sort().join('') + danger;
      if (seen.has(key)) continue;
      seen.add(key);
      roads.push({ from: name, to, danger });
    }
  }
  return { castles, roads };
}
