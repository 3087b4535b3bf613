// The line being typed at a prompt, edited as a terminal's line editor
// edits it: ← → Home End move within it, Backspace and Delete take a
// character, ↑ ↓ recall the lines sent before, Enter sends it, Ctrl-D on an
// empty line ends the input. Every other key (Insert, PageUp, F1, Shift+Tab,
// Alt with a letter) does nothing: a key's escape sequence never reaches
// the line. The screen is redrawn from the line's start, so that a line
// longer than the terminal is wide always shows as it is.

// What an escape sequence from the terminal asks for, by its final byte (and
// for those ending in "~", its number); anything else is no edit.
const finals = { A: 'up', B: 'down', C: 'right', D: 'left', H: 'home', F: 'end' };
const numbered = { 1: 'home', 7: 'home', 4: 'end', 8: 'end', 3: 'delete' };

// The key the escape sequence at data[at] (an ESC) is, and where it ends:
// CSI (ESC [ parameters final), SS3 (ESC O final), or ESC with one character.
function escape(data, at) {
  if (data[at + 1] === '[') {
    let end = at + 2;
    while (end < data.length && !(data[end] >= '@' && data[end] <= '~')) ++end;
    const final = data[end];
    const parameters = data.slice(at + 2, end);
    const key = final === '~' ? numbered[parseInt(parameters, 10)] : finals[final];
    return { key, next: end + 1 };
  }
  if (data[at + 1] === 'O') return { key: finals[data[at + 2]], next: at + 3 };
  return { key: undefined, next: at + 2 };
}

export class LineEditor {
  // width: the terminal's columns; columnsOf: the columns a character
  // takes there, as the terminal counts them.
  constructor(width, columnsOf) {
    this.width = width;
    this.columnsOf = columnsOf;
    this.history = [];
    this.startLine(0);
  }

  // A new, empty line whose first character shows at column start.
  startLine(start) {
    this.characters = [];
    this.cursor = 0;
    this.start = Math.min(start, this.width);
    this.recalled = this.history.length;
    this.draft = [];
    this.shownRow = 0;  // the row, from the line's first, the screen's cursor is on
  }

  get empty() {
    return this.characters.length === 0;
  }

  // What data, as the terminal sends keys and text, does: what to write to
  // the screen, the lines sent (without their end), and whether the input
  // ended.
  take(data) {
    const result = { screen: '', lines: [], ended: false };
    for (let at = 0; at < data.length;) {
      const character = String.fromCodePoint(data.codePointAt(at));
      if (character === '\x1b') {
        const { key, next } = escape(data, at);
        if (key) result.screen += this[key]();
        at = next;
        continue;
      }
      at += character.length;
      if (character === '\r' || character === '\n') {
        result.screen += this.moveTo(this.characters.length) + '\r\n';
        result.lines.push(this.send());
      } else if (character === '\x7f' || character === '\b') {
        result.screen += this.backspace();
      } else if (character === '\x04') {
        if (this.empty) result.ended = true;
      } else if (character >= ' ') {
        result.screen += this.insert(character);
      }
    }
    return result;
  }

  send() {
    const line = this.characters.join('');
    if (line !== '') this.history.push(line);
    this.startLine(0);
    return line;
  }

  insert(character) {
    this.characters.splice(this.cursor, 0, character);
    ++this.cursor;
    if (this.cursor === this.characters.length) {  // at the end the terminal wraps as the line does
      this.shownRow = this.place(this.cursor).row;
      return character;
    }
    return this.redraw();
  }

  backspace() {
    if (this.cursor === 0) return '';
    this.characters.splice(--this.cursor, 1);
    return this.redraw();
  }

  delete() {
    if (this.cursor === this.characters.length) return '';
    this.characters.splice(this.cursor, 1);
    return this.redraw();
  }

  left() {
    return this.cursor > 0 ? this.moveTo(this.cursor - 1) : '';
  }

  right() {
    return this.cursor < this.characters.length ? this.moveTo(this.cursor + 1) : '';
  }

  home() {
    return this.moveTo(0);
  }

  end() {
    return this.moveTo(this.characters.length);
  }

  up() {
    if (this.recalled === 0) return '';
    if (this.recalled === this.history.length) this.draft = this.characters;
    return this.recall(--this.recalled);
  }

  down() {
    if (this.recalled === this.history.length) return '';
    return this.recall(++this.recalled);
  }

  recall(index) {
    this.characters = index === this.history.length ? this.draft : [...this.history[index]];
    this.cursor = this.characters.length;
    return this.redraw();
  }

  // Where the character at index shows (or the cursor after the last one):
  // its row from the line's first and its column. A character that does
  // not fit on a row goes whole to the next; after the last column the
  // terminal waits at the margin (column == width) until the next character.
  place(index) {
    let row = 0;
    let column = this.start;
    for (let i = 0; i < index; ++i) {
      const columns = this.columnsOf(this.characters[i]);
      if (column + columns > this.width) {
        ++row;
        column = 0;
      }
      column += columns;
    }
    if (index < this.characters.length && column + this.columnsOf(this.characters[index]) > this.width) {
      return { row: row + 1, column: 0 };
    }
    return { row, column };
  }

  // The screen's cursor taken from its row to the place of index.
  moveTo(index) {
    this.cursor = index;
    const to = this.place(index);
    if (to.column === this.width) {  // after the last column: only writing gets there
      const from = this.place(index - 1);
      return this.rowsTo(from.row) + `\x1b[${from.column + 1}G` + this.characters[index - 1];
    }
    return this.rowsTo(to.row) + `\x1b[${to.column + 1}G`;
  }

  // From the row the cursor is on to row, as cursor movements.
  rowsTo(row) {
    const rows = row - this.shownRow;
    this.shownRow = row;
    if (rows > 0) return `\x1b[${rows}B`;
    return rows < 0 ? `\x1b[${-rows}A` : '';
  }

  // The whole line written again from its start, the rest of the screen
  // cleared, the cursor put back.
  redraw() {
    const cursor = this.cursor;
    const screen = this.rowsTo(0) + `\x1b[${this.start + 1}G\x1b[J` + this.characters.join('');
    this.shownRow = this.place(this.characters.length).row;
    this.cursor = this.characters.length;
    return cursor === this.characters.length ? screen : screen + this.moveTo(cursor);
  }
}
