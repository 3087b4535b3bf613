// The line editor's rules, under node: what keys do to the line, what is
// sent, and that the screen it leaves (a small terminal, screen.mjs) always
// shows the line as it is, however it wraps.
import test from 'node:test';
import assert from 'node:assert';
import { LineEditor } from '../../page/line_editor.js';
import { Screen } from './screen.mjs';

const columnsOf = (character) => (character.codePointAt(0) >= 0x1100 ? 2 : 1);
const keys = {
  left: '\x1b[D', right: '\x1b[C', up: '\x1b[A', down: '\x1b[B', home: '\x1b[H', end: '\x1b[F',
  homeOfVt: '\x1b[1~', endOfSs3: '\x1bOF', delete: '\x1b[3~', insert: '\x1b[2~', pageUp: '\x1b[5~',
  f1: '\x1bOP', f5: '\x1b[15~', shiftTab: '\x1b[Z', ctrlLeft: '\x1b[1;5D', altX: '\x1bx', escape: '\x1b',
  backspace: '\x7f', enter: '\r', tab: '\t', ctrlD: '\x04',
};

// Types each piece (a key's name or text) at a prompt ending at column
// start of a terminal width wide: the editor, the screen, and what was sent.
function typed(pieces, { width = 20, start = 2 } = {}) {
  const editor = new LineEditor(width, columnsOf);
  const screen = new Screen(width, columnsOf);
  screen.write('> '.slice(0, start));
  editor.startLine(start);
  const sent = [];
  let ended = false;
  for (const piece of pieces) {
    const result = editor.take(keys[piece] ?? piece);
    screen.write(result.screen);
    sent.push(...result.lines);
    ended ||= result.ended;
  }
  return { editor, screen, sent, ended };
}

test('keys that are not text never reach the line; the editing keys edit it', () => {
  const cases = [
    { pieces: ['12', 'insert', 'pageUp', 'f1', 'f5', 'shiftTab', 'altX', 'tab', 'escape', 'enter'], sent: ['12'] },
    { pieces: ['13', 'left', '2', 'enter'], sent: ['123'] },
    { pieces: ['x1', 'home', 'delete', 'enter'], sent: ['1'] },
    { pieces: ['ab', 'homeOfVt', 'c', 'endOfSs3', 'd', 'enter'], sent: ['cabd'] },
    { pieces: ['abc', 'ctrlLeft', 'ctrlLeft', 'backspace', 'enter'], sent: ['bc'] },
    { pieces: ['老板', 'left', 'backspace', '王', 'right', 'right', 'enter'], sent: ['王板'] },
    { pieces: ['a', 'left', 'left', 'backspace', 'right', 'right', 'delete', 'enter'], sent: ['a'] },
    { pieces: ['1\r2\r\r'], sent: ['1', '2', ''] },
    { pieces: ['ab', 'ctrlD', 'backspace', 'backspace'], sent: [] },
  ];
  for (const { pieces, sent } of cases) {
    const result = typed(pieces);
    assert.deepStrictEqual(result.sent, sent, pieces.join(' '));
    assert.doesNotMatch(result.screen.text(), /\[|\x1b/, pieces.join(' '));
  }
});

test('Ctrl-D ends the input only on an empty line', () => {
  assert.strictEqual(typed(['ctrlD']).ended, true);
  assert.strictEqual(typed(['1', 'ctrlD']).ended, false);
  assert.strictEqual(typed(['1', 'backspace', 'ctrlD']).ended, true);
});

test('up and down recall the lines sent before, and come back to the one being typed', () => {
  const cases = [
    { pieces: ['1', 'enter', '老板', 'enter', 'up', 'enter'], sent: ['1', '老板', '老板'] },
    { pieces: ['1', 'enter', '2', 'enter', 'up', 'up', 'up', 'enter'], sent: ['1', '2', '1'] },
    { pieces: ['1', 'enter', 'dr', 'up', 'down', 'aft', 'enter'], sent: ['1', 'draft'] },
    { pieces: ['1', 'enter', 'up', '0', 'enter', 'up', 'up', 'down', 'enter'], sent: ['1', '10', '10'] },
    { pieces: ['enter', 'up', 'down', 'x', 'enter'], sent: ['', 'x'] },
  ];
  for (const { pieces, sent } of cases) assert.deepStrictEqual(typed(pieces).sent, sent, pieces.join(' '));
});

test('the screen shows the line as it is, however long, wherever the cursor', () => {
  const long = 'a'.repeat(45);
  const wide = '书'.repeat(15);  // 30 columns: one does not fit at a row's end
  const cases = [
    { pieces: [long, ...Array(45).fill('backspace')], shows: '>' },
    { pieces: [long, ...Array(40).fill('backspace')], shows: '> aaaaa' },
    { pieces: [wide, ...Array(15).fill('backspace')], shows: '>' },
    { pieces: [wide, 'home', 'delete', 'end', 'backspace'], shows: '> 书书书书书书书书书\n书书书书' },
    { pieces: ['a'.repeat(18), 'left', 'x'], shows: '> aaaaaaaaaaaaaaaaax\na' },
    { pieces: ['a'.repeat(18), 'home', '书'], shows: '> 书aaaaaaaaaaaaaaaa\naa' },
    { pieces: ['a'.repeat(18), 'enter'], shows: '> aaaaaaaaaaaaaaaaaa\n' },  // at the margin: one row ends
    { pieces: ['1', 'enter', 'a'.repeat(30), 'up'], shows: '> 1\n1' },
  ];
  for (const { pieces, shows } of cases) {
    const { screen } = typed(pieces);
    assert.strictEqual(screen.text(), shows, pieces.map((p) => p.slice(0, 8)).join(' '));
  }
});

test("the cursor stays where the line's next character goes", () => {
  // After each key, typing "#" must put it at the cursor, on the screen as in the line.
  const moves = ['left', 'right', 'home', 'end', 'up', 'down', 'backspace', 'delete'];
  for (const width of [7, 8]) {
    for (const first of moves) {
      for (const second of moves) {
        const pieces = ['old', 'enter', 'ab书cd书ef', first, second, '#'];
        const { editor, screen } = typed(pieces, { width, start: 2 });
        const line = editor.characters.join('');
        const shown = screen.text().split('\n').slice(1).join('');
        assert.strictEqual(shown, line, `${width} ${pieces.join(' ')}`);
      }
    }
  }
});
