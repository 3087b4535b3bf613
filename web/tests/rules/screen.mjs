// A small terminal for the rules' tests: the screen a line editor's output
// leaves, with what a terminal does at the right margin (a character that
// does not fit goes whole to the next row; after the last column the cursor
// waits there until the next character) and the few escapes the editor
// writes: CHA (G), CUU (A), CUD (B), ED (J).
export class Screen {
  constructor(width, columnsOf) {
    this.width = width;
    this.columnsOf = columnsOf;
    this.rows = [[]];
    this.row = 0;
    this.column = 0;
  }

  write(text) {
    for (let at = 0; at < text.length;) {
      const sequence = /^\x1b\[(\d*)([GABJ])/.exec(text.slice(at));
      if (sequence) {
        this.escape(Number(sequence[1] || 1), sequence[2]);
        at += sequence[0].length;
        continue;
      }
      const character = String.fromCodePoint(text.codePointAt(at));
      at += character.length;
      if (character === '\r') this.column = 0;
      else if (character === '\n') this.moveToRow(this.row + 1);
      else this.print(character);
    }
  }

  escape(number, kind) {
    if (kind === 'G') this.column = Math.min(number - 1, this.width - 1);
    if (kind === 'A') this.row = Math.max(0, this.row - number);
    if (kind === 'B') this.row += number;
    if (kind === 'J') {
      this.rows[this.row].length = Math.min(this.rows[this.row].length, this.column);
      this.rows.length = this.row + 1;
    }
    this.column = Math.min(this.column, this.width - 1);
  }

  moveToRow(row) {
    this.row = row;
    while (this.rows.length <= row) this.rows.push([]);
  }

  print(character) {
    const columns = this.columnsOf(character);
    if (this.column + columns > this.width) {
      this.moveToRow(this.row + 1);
      this.column = 0;
    }
    const cells = this.rows[this.row];
    while (cells.length < this.column) cells.push(' ');
    cells[this.column] = character;
    for (let i = 1; i < columns; ++i) cells[this.column + i] = '';
    this.column += columns;
  }

  // The rows as text, trailing blanks cut.
  text() {
    return this.rows.map((cells) => cells.join('').trimEnd()).join('\n');
  }
}
