// The reader of Game's lines: what it takes from the map display, a game's
// moves and the route answers, however the output comes in pieces.
import test from 'node:test';
import assert from 'node:assert';
import { GameLines } from '../../page/game_lines.js';

const clear = '\x1b[H\x1b[2J\x1b[3J';
const hyphens = '-'.repeat(101);
const bar = '-'.repeat(39);
const menu = ['-----------游戏玩法------------', '1.开始游戏', '2.最优路线', '0.离开游戏', '请选择：'].join('\n');

// The main menu as Game draws it, around the castle lines given.
function mainMenu(...castleLines) {
  return `${clear} 欢迎来到远征秘境游戏, 地图数据已读取，游戏地图如下（括号内为财富值）：\n${hyphens}\n` +
    castleLines.map((line) => `${line}\n`).join('') +
    `勇士初始在A城堡，到达P城堡即胜利，若HP归零则失败。\n${hyphens}\n${menu}`;
}

const statusBlock = (hp, wealth) => `${bar}\n当前勇士状态 | 血量：${hp} 财富值：${wealth}\n${bar}\n`;
const stand = (castle, roads) => `当前在城堡 ${castle} , 可去的城堡如下：\n${roads}\n请输入要去的城堡：`;
const routeMenu = `${clear}===最优路线寻找===\n1.生命值最高\n2.财富值最高\n0.返回上层子菜单\n请输入：`;
const pause = '请按任意键继续. . .';

// The state once text has been read, in pieces of the size given.
function read(text, piece = text.length) {
  let state = null;
  const lines = new GameLines((changed) => { state = changed; });
  for (let at = 0; at < text.length; at += piece) lines.feed(text.slice(at, at + piece));
  return state;
}

const smallMap = mainMenu(
  '城堡A(0): [->城堡B 危险值: 10][->城堡C 危险值: -5]',
  '城堡B(1234): [->城堡A 危险值: 10]',
  '城堡C(-7): [->城堡A 危险值: -5]',
  '城堡D(3): ',
);

test('the map display: each castle with its wealth, each road once, a castle without roads apart', () => {
  const cases = [
    ['the display as drawn', smallMap],
    ['a character at a time', smallMap, 1],
    ['in pieces that split characters and escapes', smallMap, 7],
  ];
  for (const [name, text, piece] of cases) {
    assert.deepStrictEqual(read(text, piece).map, {
      castles: [{ name: 'A', wealth: 0 }, { name: 'B', wealth: 1234 }, { name: 'C', wealth: -7 }, { name: 'D', wealth: 3 }],
      roads: [{ from: 'A', to: 'B', danger: 10 }, { from: 'A', to: 'C', danger: -5 }],
    }, name);
  }
  assert.deepStrictEqual(read(mainMenu()).map, { castles: [], roads: [] }, 'an empty map draws nothing');
  assert.deepStrictEqual(read(mainMenu('城堡A(2): [->城堡A 危险值: 4]')).map.roads, [{ from: 'A', to: 'A', danger: 4 }],
    'a road of a castle to itself');
});

const roadsOfA = '[->城堡B(1234):  危险值: 10][->城堡C(-7):  危险值: -5]';
const roadsOfB = '[->城堡A(0):  危险值: 10]';

test('a game: where the warrior stands, the roads open, the way walked and its end', () => {
  const started = smallMap + clear + stand('A', roadsOfA);
  const cases = [
    ['at the first prompt', started,
      { way: ['A'], at: 'A', open: [{ to: 'B', wealth: 1234, danger: 10 }, { to: 'C', wealth: -7, danger: -5 }], hp: 100, wealth: 0, end: null }, true],
    ['after refusals, still at the prompt', `${started}没有去往D城堡的路，请重新输入：不可以停下不走！请重新输入：`,
      { way: ['A'], at: 'A', hp: 100, wealth: 0, end: null }, true],
    ['after a move', `${started}${statusBlock(90, 1234)}${stand('B', roadsOfB)}`,
      { way: ['A', 'B'], at: 'B', open: [{ to: 'A', wealth: 0, danger: 10 }], hp: 90, wealth: 1234, end: null }, true],
    ['a last move told by the status alone, and the loss', `${started}${statusBlock(90, 1234)}` +
      `${stand('B', '[->城堡A(0):  危险值: 95]')}${statusBlock(-5, 1234)}游戏失败，不要灰心，重新再来！\n${pause}`,
      { way: ['A', 'B', 'A'], at: 'A', open: [], hp: -5, wealth: 1234, end: 'lost' }, false],
    ['a win (the last road took the last HP: it still counts as won)', `${smallMap}${clear}${stand('A', '[->城堡P(5):  危险值: 100]')}` +
      `${statusBlock(0, 5)}游戏失败，不要灰心，重新再来！\n${clear}\n游戏胜利！感谢游玩！最终勇者状态：\n${statusBlock(0, 5)}${pause}`,
      { way: ['A', 'P'], at: 'P', open: [], hp: 0, wealth: 5, end: 'won' }, false],
    ['a castle without roads', `${smallMap}${clear}当前在城堡 A , 可去的城堡如下：\n\n这里没有通往A到P中其他城堡的路，游戏无法继续。\n${pause}`,
      { way: ['A'], at: 'A', open: [], hp: 100, wealth: 0, end: 'stuck' }, false],
  ];
  for (const [name, text, play, awaiting] of cases) {
    const state = read(text);
    for (const [field, value] of Object.entries(play)) assert.deepStrictEqual(state.play[field], value, `${name}: ${field}`);
    assert.strictEqual(state.awaitingMove, awaiting, `${name}: awaiting a move`);
  }
  assert.strictEqual(read(`${started}${statusBlock(90, 1234)}${stand('B', roadsOfB)}${pause}${smallMap}`).play, null,
    'the map screen ends the game');
});

test('the route answers, kept until the next map or game', () => {
  const bestHp = `${smallMap}2\n${routeMenu}最佳生命值路径结果如下：\n4\n` +
    '城堡A：最小危险值 0，剩余血量 100，路线：A\n城堡B：最小危险值 10，剩余血量 90，路线：A -> B\n' +
    `城堡D：从城堡A出发无路可达\n${pause}${routeMenu}`;
  assert.deepStrictEqual(read(bestHp).answer, {
    kind: 'bestHp',
    castles: [{ name: 'A', total: 0, hp: 100, path: ['A'] }, { name: 'B', total: 10, hp: 90, path: ['A', 'B'] },
      { name: 'D', total: null, hp: null, path: null }],
  });
  const cases = [
    ['a walk that reaches O', '请输入：A -> C -> O -> P\n最高财富值：130\n',
      { kind: 'bestWealth', walk: ['A', 'C', 'O', 'P'], total: 130, reachesO: true }],
    ['a walk that cannot', '请输入：A -> B\n按此走法无法到达城堡O。\n沿途财富值：1234\n',
      { kind: 'bestWealth', walk: ['A', 'B'], total: 1234, reachesO: false }],
    ['a walk that never leaves A', '请输入：A\n按此走法无法到达城堡O。\n沿途财富值：0\n',
      { kind: 'bestWealth', walk: ['A'], total: 0, reachesO: false }],
  ];
  for (const [name, lines, answer] of cases) {
    assert.deepStrictEqual(read(`${smallMap}2\n${routeMenu.replace(/请输入：$/u, '')}${lines}${pause}${routeMenu}`).answer, answer, name);
  }
  assert.strictEqual(read(`${bestHp}0\n${smallMap}`).answer, null, 'the map screen drops the answer');
});
