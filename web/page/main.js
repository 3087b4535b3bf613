// The page: two programs to start and stop, their terminal, the working
// folder's panel, the tab's turn with the folder, and the site kept for
// offline use.
import { FolderStore } from './folder_store.js';
import { FilesPanel, loadable } from './files_panel.js';
import { LoadFailure, prepare, start } from './program.js';
import { loadScript, once } from './scripts.js';
import { stoppedStatus, trapStatus } from './statuses.js';
import { withFolder } from './tab_lock.js';
import { TerminalView } from './terminal_view.js';

const statusLine = document.getElementById('status');
const terminalFrame = document.getElementById('terminal');
const controls = [...document.querySelectorAll('.start'), document.getElementById('afresh')];
const stopButton = document.getElementById('stop');
const say = (text) => { statusLine.textContent = text; };

const store = new FolderStore();
// The terminal is made when a program is first wanted; xterm.js (fetched as
// the page loads) runs once the page is idle, or then, whichever comes
// first, so that it never holds up the page.
const xterm = once(() => loadScript('xterm/xterm.js'));
const terminal = once(() => xterm().then(() => {
  const view = new TerminalView(terminalFrame);
  window.moxiangTerminal = view.term;  // what the page's tests read the screen through
  return view;
}));
// Game's map picture: its code loaded when Game first starts, never for the
// bookstore; a page that cannot load it plays on without it.
const pictureFigure = document.getElementById('map-picture');
const choices = document.getElementById('choices');
const mapPicture = once(() => import('./map_picture.js').then(({ MapPicture }) => new MapPicture(pictureFigure, choices, {
  enter: (text, { focus }) => terminal().then((view) => view.enter(text, { focus })),
  pressKey: () => runs.run?.pressKey(),
  focusTarget: () => document.querySelector('.xterm-helper-textarea') ?? terminalFrame,
  playMap: (bytes) => runs.playMap(bytes),
})));

function busy(yes) {
  for (const control of controls) control.disabled = yes;
}

// Another tab has the folder: this one waits, or takes it over, which stops
// the other's program as Stop would.
const takeOverButton = document.getElementById('take-over');
function otherTab(takeOver) {
  say('另一个标签页正在使用工作文件夹，等它结束，或者接管。 Another tab is using the folder: waiting for it, or take it over.');
  takeOverButton.hidden = false;
  takeOverButton.onclick = () => {
    takeOverButton.hidden = true;
    takeOver();
  };
}
const takenOverText = '另一个标签页接管了工作文件夹。 Another tab took the folder over.';

// The samples, where the folder lacks them, stored at once; resolves to
// those that could not be fetched.
async function addSamples() {
  const fetched = await Promise.all(loadable.filter((name) => !store.files.has(name)).map(async (name) => {
    const response = await fetch(`samples/${name}`).catch(() => null);
    return [name, response && response.ok ? new Uint8Array(await response.arrayBuffer()) : null];
  }));
  await store.write(fetched.filter(([name, bytes]) => bytes && !store.files.has(name)));  // a file loaded meanwhile stays
  return fetched.filter(([, bytes]) => !bytes).map(([name]) => name);
}

function endedText(name, status) {
  const again = '再按上面的按钮重新启动。 Press its button to start it again.';
  if (status === stoppedStatus) return `${name} 已停止，退出状态 ${status}。${again} ${name} was stopped: status ${status}.`;
  if (status === trapStatus) {
    return `${name} 异常终止，退出状态 ${status}；已写的文件都已保存。${again} ` +
      `${name} crashed: status ${status}; the files it wrote are kept.`;
  }
  return `${name} 已结束，退出状态 ${status}。${again} ${name} ended with status ${status}.`;
}

// A program wanted: its terminal and its files made ready, and Game's picture.
function prepareFor(name) {
  prepare(name);
  terminal().catch(() => {});
  if (name === 'Game') mapPicture().catch(() => {});
}

function failed(name, error) {
  terminalFrame.removeAttribute('aria-busy');
  if (error instanceof LoadFailure) {
    say(`${name} 无法启动：${error.file} 无法载入。请检查网络连接，然后再按按钮重试。 ` +
      `${name} could not start: ${error.file} could not be loaded. Check the connection, then press the button to try again.`);
  } else {
    say(`${name} 无法启动：${error.message || error} ${name} could not start: ${error.message || error}`);
  }
}

// The page's one program at a time: started in the folder's turn, its
// terminal and picture, the files loaded while it starts, its end.
class Runs {
  constructor() {
    this.run = null;
    this.loadedMeanwhile = null;  // files loaded while a program starts, for its folder
    this.takenOver = false;
    this.refocus = false;  // the focus goes to the ended run's button
    this.running = Promise.resolve();  // the run under way, to its end
  }

  start(name) {
    this.running = this.startInTurn(name);
    return this.running;
  }

  async startInTurn(name) {
    busy(true);
    prepareFor(name);  // while the folder may still be another's
    this.refocus = false;
    this.takenOver = false;
    this.view?.expect();  // what is typed from now on is the new run's
    try {
      await withFolder(() => this.play(name), otherTab, () => this.lostFolder());
    } catch (error) {
      failed(name, error);
    } finally {
      this.loadedMeanwhile = null;
      busy(false);
      if (this.refocus) document.getElementById(`start-${name}`).focus();
    }
  }

  lostFolder() {
    this.takenOver = true;
    this.run?.stop();
  }

  async play(name) {
    takeOverButton.hidden = true;
    this.loadedMeanwhile = [];
    await store.open();  // as another tab may have left it
    const missing = await addSamples();
    const note = missing.length ? `示例 ${missing.join('、')} 无法取得。 The sample ${missing.join(', ')} could not be fetched. ` : '';
    say(`${note}正在载入 ${name}…… Loading ${name}…`);
    terminalFrame.setAttribute('aria-busy', 'true');
    pictureFigure.hidden = true;
    // The terminal, the picture and the program made ready at once; the
    // program writes and tells only once it runs, when all three are.
    // The picture guards itself: a fault of its own never stops the program.
    let view = null;
    let picture = null;
    let loading = true;
    [view, picture, this.run] = await Promise.all([terminal().then((made) => {
      this.view = made;
      made.expect();
      return made;
    }), name === 'Game' ? mapPicture().catch(() => null) : null, start(name, store.files, {
      output: (bytes) => view.write(bytes),
      ...(name === 'Game' ? { event: (bytes) => picture?.event(bytes) } : {}),
      awaitingKey: (yes) => picture?.awaitingKey(yes),
      changed: (changes) => store.write(changes),
      prompting() {
        if (!loading) return;
        loading = false;
        terminalFrame.removeAttribute('aria-busy');
        say(`${note}${name} 运行中。 ${name} is running.`);
      },
    })]);
    picture?.reset();
    for (const [file, bytes] of this.loadedMeanwhile.splice(0)) this.run.put(file, bytes);
    this.loadedMeanwhile = null;
    view.attach(this.run, () => picture?.answered());
    stopButton.disabled = false;
    try {
      const status = await this.run.run();
      say(endedText(name, status) + (this.takenOver ? ` ${takenOverText}` : ''));
    } finally {
      // The focus, where it was on what the run used, goes to the run's own
      // button once the buttons work again (see startInTurn).
      const focus = document.activeElement;
      this.refocus = !focus || focus === document.body || focus === stopButton || terminalFrame.contains(focus);
      view.detach();
      picture?.ended();
      this.run = null;
      stopButton.disabled = true;
      terminalFrame.removeAttribute('aria-busy');
    }
  }

  // A file the user loaded: stored at once, and in the folder of the
  // program running or starting. (A program in another tab keeps its own
  // copy, and stores it only if it changes it.)
  async load(name, bytes) {
    if (this.run) this.run.put(name, bytes);
    else this.loadedMeanwhile?.push([name, bytes]);
    await store.write([[name, bytes]]);
    say(`已载入 ${name}。 ${name} is loaded.`);
  }

  // A map made in the page: saved as map.txt, and Game started again on it.
  async playMap(bytes) {
    await this.load('map.txt', bytes);
    this.run?.stop();
    await this.running;
    await this.start('Game');
  }
}
const runs = new Runs();
const load = (name, bytes) => runs.load(name, bytes);

// One sample back, in place of the user's file of that name.
async function restoreSample(name) {
  if (!confirm(`用示例替换 ${name}？ Replace ${name} with the sample?`)) return;
  const response = await fetch(`samples/${name}`).catch(() => null);
  if (!response || !response.ok) {
    say(`示例 ${name} 无法取得。 The sample ${name} could not be fetched.`);
    return;
  }
  await load(name, new Uint8Array(await response.arrayBuffer()));
  say(`已恢复示例 ${name}。 The sample ${name} is back.`);
}

async function startAfresh() {
  if (!confirm('删除工作文件夹中的所有文件并恢复示例？ Delete every file of the folder and restore the samples?')) return;
  busy(true);
  try {
    await withFolder(async () => {
      takeOverButton.hidden = true;
      await store.clear();
      await addSamples();
    }, otherTab, () => {});
    say('已恢复示例。 The samples are back.');
  } finally {
    busy(false);
  }
}

for (const button of document.querySelectorAll('.start')) {
  button.addEventListener('click', () => runs.start(button.dataset.program));
  // A pointer over the button or the focus on it: the program is likely wanted.
  for (const intent of ['pointerover', 'focus']) button.addEventListener(intent, () => prepareFor(button.dataset.program));
}
stopButton.addEventListener('click', () => runs.run?.stop());
document.getElementById('afresh').addEventListener('click', startAfresh);
new FilesPanel(store, load, say, restoreSample);
// The folder listed as the page opens; the samples added where it lacks
// them, in the folder's turn (and as it is then).
store.open().then(() => {
  if (loadable.some((name) => !store.files.has(name))) withFolder(() => store.open().then(addSamples), () => {});
});
if (navigator.storage && navigator.storage.persist) navigator.storage.persist();
if (navigator.serviceWorker) navigator.serviceWorker.register('service_worker.js').catch(() => {});
if (window.requestIdleCallback) requestIdleCallback(() => xterm().catch(() => {}));
performance.mark('usable');
