// The terminal on the page (xterm.js): what the program writes shown, what
// the user types edited as a line (line_editor.js) and handed over in GBK,
// a key taken whole where the program waits for one. Tab and Shift+Tab
// leave the terminal, as they leave any other field of the page; Ctrl+V and
// Shift+Insert paste, Ctrl+C copies what is selected and otherwise ends
// the program, as in a console. Text that arrives without a key (a phone's
// keyboard, dictation) reaches the line too, its line breaks ending lines.
import { toGbk } from './gbk.js';
import { LineEditor } from './line_editor.js';

const width = 110;

// What the terminal says to a screen reader, in the page's languages.
const strings = {
  promptLabel: '终端输入 Terminal input',
  tooMuchOutput: '输出太多，无法全部朗读，请逐行阅读终端。 Too much output to read out: read the terminal line by line.',
};

const withCtrl = (event, key) => event.ctrlKey && !event.shiftKey && !event.altKey && !event.metaKey && event.key.toLowerCase() === key;
const pastes = (event) => withCtrl(event, 'v') || (event.key === 'Insert' && event.shiftKey && !event.ctrlKey);

export class TerminalView {
  // element: where it goes. What the user gives goes to the receiver
  // attach() names (type(bytes), endInput(), pressKey(), stop(), as a Run
  // has them).
  constructor(element) {
    this.receiver = null;
    Object.assign(Terminal.strings, strings);
    this.term = new Terminal({
      convertEol: true,
      cols: width,
      rows: 36,
      fontFamily: '"WenQuanYi Zen Hei Mono", "WenQuanYi Zen Hei", monospace',
    });
    this.element = element;
    this.term.open(element);
    // The screen's text in the page, for screen readers: made once xterm.js
    // has measured its cells at its first frame, as a copy made before that
    // keeps rows of no height, which no reader or checker can place.
    const measured = this.term.onRender(() => {
      measured.dispose();
      this.term.options.screenReaderMode = true;
    });
    this.term.textarea.tabIndex = -1;  // nothing to type into until a program runs
    this.term.attachCustomKeyEventHandler((event) => this.keyDown(event));
    const service = this.term._core?.unicodeService;  // the widths the terminal itself gives characters
    const columnsOf = service
      ? (character) => service.wcwidth(character.codePointAt(0))
      : (character) => (character.codePointAt(0) >= 0x1100 ? 2 : 1);
    this.editor = new LineEditor(width, columnsOf);
    this.keys = Promise.resolve();
    this.term.onData((data) => { this.keys = this.keys.then(() => this.take(data)); });
    this.takeKeylessText(this.term.textarea);
  }

  // Tab is the browser's: it moves the focus. So are the keys that paste,
  // and Ctrl+C over a selection, which copies it (xterm.js answers the
  // browser's paste and copy). An editing key is the terminal's alone: in
  // screen-reader mode the browser would also move the caret of xterm.js's
  // text area, and the next composed text would be read from the wrong
  // place there.
  keyDown(event) {
    if (event.key === 'Tab' || pastes(event)) return false;
    if (withCtrl(event, 'c')) {
      if (this.term.hasSelection()) return false;
      if (event.type === 'keydown') {
        event.preventDefault();
        this.receiver?.stop();
      }
      return false;
    }
    if (event.type === 'keydown' && /^(Arrow|Home|End|Page|Delete|Insert|Backspace|Enter|Escape|F\d)/.test(event.key)) {
      event.preventDefault();
    }
    return true;
  }

  // Screen-reader mode leaves text that comes as an input without a key
  // press to the page: a phone's keyboard, dictation, a clipboard manager.
  // The whole text is in the beforeinput event (the input events that
  // follow leave its line breaks out), and a line break alone is Enter.
  takeKeylessText(area) {
    let pressed = false;
    area.addEventListener('keydown', () => { pressed = false; }, true);
    area.addEventListener('keypress', () => { pressed = true; }, true);
    area.addEventListener('beforeinput', (event) => {
      const breaks = event.inputType === 'insertLineBreak' || event.inputType === 'insertParagraph';
      if (!pressed && !event.isComposing && (breaks || (event.inputType === 'insertText' && event.data))) {
        const data = breaks ? '\r' : event.data;
        this.keys = this.keys.then(() => this.take(data));
      }
      pressed = false;
    });
  }

  // A run is on its way: the typing goes here, and what is typed before it
  // starts is kept for it.
  expect() {
    this.pending ??= [];
    this.term.textarea.tabIndex = 0;
    this.element.tabIndex = -1;
    this.term.focus();
  }

  // A run starts: a cleared screen, a new line editor, the keys its own,
  // those typed while it loaded first. answered() is told of each line typed.
  attach(receiver, answered = () => {}) {
    this.receiver = receiver;
    this.answered = answered;
    this.term.textarea.tabIndex = 0;
    this.element.tabIndex = -1;
    this.editor = new LineEditor(width, this.editor.columnsOf);
    this.term.reset();
    this.term.focus();
    for (const data of this.pending ?? []) this.keys = this.keys.then(() => this.take(data));
    this.pending = null;
  }

  // Text and Enter, exactly as if typed (a tap on the map picture); focus:
  // the typing goes on here.
  enter(text, { focus = false } = {}) {
    this.keys = this.keys.then(() => this.take(`${text}\r`));
    if (focus) this.term.focus();
  }

  // The run's screen stays, and can be scrolled by the keyboard.
  detach() {
    this.receiver = null;
    this.pending = null;
    this.term.textarea.tabIndex = -1;
    this.element.tabIndex = 0;
  }

  write(bytes) {
    this.term.write(bytes);
  }

  // Resolves once the terminal has shown all that was written.
  shown() {
    return new Promise((resolve) => this.term.write('', resolve));
  }

  async take(data) {
    const receiver = this.receiver;
    if (!receiver) {
      this.pending?.push(data);
      return;
    }
    if (receiver.pressKey()) return;
    if (this.editor.empty) {  // the prompt may have moved on: the line starts where the cursor is
      await this.shown();
      this.editor.startLine(this.term.buffer.active.cursorX);
    }
    const result = this.editor.take(data);
    this.term.write(result.screen);
    for (const line of result.lines) receiver.type(toGbk(`${line}\n`));
    if (result.lines.length) this.answered();
    if (result.ended) receiver.endInput();
  }
}
