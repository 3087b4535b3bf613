// The answers Game waits for (a menu's items, the pause's key) as buttons.
// A tap leaves the page where it is: where the buttons it was on are gone,
// the focus goes to the picture's caption, which says what came of it, not
// to the terminal, which would scroll the page to it and raise a phone's
// keyboard; a click or a key goes on in the terminal, where typing does.
export class Choices {
  // group: the element the buttons go in; caption: the picture's;
  // terminal(): the element typing goes to.
  constructor(group, caption, terminal) {
    this.group = group;
    this.caption = caption;
    this.terminal = terminal;
    this.touched = false;
    group.addEventListener('pointerdown', (event) => { this.touched = event.pointerType === 'touch'; });
    group.addEventListener('keydown', () => { this.touched = false; });
  }

  // offered: [words, act] pairs; each button acts once.
  offer(offered) {
    const buttons = offered.map(([words, act]) => {
      const button = document.createElement('button');
      button.type = 'button';
      button.textContent = words;
      button.addEventListener('click', act, { once: true });
      return button;
    });
    const hadFocus = this.group.contains(document.activeElement);
    this.group.replaceChildren(...buttons);
    this.group.hidden = buttons.length === 0;
    if (!hadFocus) return;
    const next = buttons[0] ?? (this.touched && !this.caption.closest('[hidden]') ? this.caption : this.terminal());
    next.focus({ preventScroll: this.touched });
  }
}
