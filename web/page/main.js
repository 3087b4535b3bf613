// The page: two programs to start and stop, their terminal, the working
// folder's panel, the tab's turn with the folder, and the site kept for
// offline use.
import { FolderStore } from './folder_store.js';
import { FilesPanel, loadable } from './files_panel.js';
import { LoadFailure, prepare, start } from './program.js';
import { loadScript } from './scripts.js';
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
let xtermReady = null;
const xterm = () => (xtermReady ||= loadScript('xterm/xterm.js'));
let viewReady = null;
function terminal() {
  viewReady ||= xterm().then(() => {
    const view = new TerminalView(terminalFrame);
    window.moxiangTerminal = view.term;  // what the page's tests read the screen through
    return view;
  });
  return viewReady;
}
// Game's map picture: its code loaded when Game first starts, never for the
// bookstore; a page that cannot load it plays on without it.
const pictureFigure = document.getElementById('map-picture');
const choices = document.getElementById('choices');
let pictureReady = null;
function mapPicture() {
  const player = {
    enter: (text, { focus }) => terminal().then((view) => view.enter(text, { focus })),
    pressKey: () => run?.pressKey(),
    focusTarget: () => document.querySelector('.xterm-helper-textarea') ?? terminalFrame,
  };
  pictureReady ||= import('./map_picture.js')
    .then(({ MapPicture }) => new MapPicture(pictureFigure, choices, player))
    .catch(() => { pictureReady = null; return null; });
  return pictureReady;
}
let run = null;
let loadedMeanwhile = null;  // files loaded while a program starts, for its folder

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
let takenOver = false;
function lostFolder() {
  takenOver = true;
  run?.stop();
}
let refocus = false;  // the focus goes to the ended run's button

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
  terminal().catch(() => { viewReady = null; });
  if (name === 'Game') mapPicture();
}

async function play(name) {
  takeOverButton.hidden = true;
  loadedMeanwhile = [];
  await store.open();  // as another tab may have left it
  const missing = await addSamples();
  const note = missing.length ? `示例 ${missing.join('、')} 无法取得。 The sample ${missing.join(', ')} could not be fetched. ` : '';
  say(`${note}正在载入 ${name}…… Loading ${name}…`);
  terminalFrame.setAttribute('aria-busy', 'true');
  let loading = true;
  let view;
  let picture;
  pictureFigure.hidden = true;
  // The picture only shows: a fault of its own never stops the program.
  const toPicture = (act) => {
    try {
      act(picture);
    } catch (error) {
      console.error(error);
    }
  };
  [view, run, picture] = await Promise.all([terminal(), start(name, store.files, {
    output: (bytes) => view.write(bytes),
    ...(name === 'Game' ? { event: (bytes) => toPicture((shown) => shown?.event(bytes)) } : {}),
    awaitingKey: (yes) => toPicture((shown) => shown?.awaitingKey(yes)),
    changed: (changes) => store.write(changes),
    prompting() {
      if (!loading) return;
      loading = false;
      terminalFrame.removeAttribute('aria-busy');
      say(`${note}${name} 运行中。 ${name} is running.`);
    },
  }), name === 'Game' ? mapPicture() : null]);
  picture?.reset();
  for (const [file, bytes] of loadedMeanwhile.splice(0)) run.put(file, bytes);
  loadedMeanwhile = null;
  view.attach(run, () => picture?.answered());
  stopButton.disabled = false;
  try {
    const status = await run.run();
    say(endedText(name, status) + (takenOver ? ` ${takenOverText}` : ''));
  } finally {
    // The focus, where it was on what the run used, goes to the run's own
    // button once the buttons work again (see startProgram).
    const focus = document.activeElement;
    refocus = !focus || focus === document.body || focus === stopButton || terminalFrame.contains(focus);
    view.detach();
    picture?.ended();
    run = null;
    stopButton.disabled = true;
    terminalFrame.removeAttribute('aria-busy');
  }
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

async function startProgram(name) {
  busy(true);
  prepareFor(name);  // while the folder may still be another's
  refocus = false;
  takenOver = false;
  try {
    await withFolder(() => play(name), otherTab, lostFolder);
  } catch (error) {
    failed(name, error);
  } finally {
    loadedMeanwhile = null;
    busy(false);
    if (refocus) document.getElementById(`start-${name}`).focus();
  }
}

// A file the user loaded: stored at once, and in the folder of the program
// running or starting. (A program in another tab keeps its own copy, and
// stores it only if it changes it.)
async function load(name, bytes) {
  if (run) run.put(name, bytes);
  else loadedMeanwhile?.push([name, bytes]);
  await store.write([[name, bytes]]);
  say(`已载入 ${name}。 ${name} is loaded.`);
}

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
  button.addEventListener('click', () => startProgram(button.dataset.program));
  // A pointer over the button or the focus on it: the program is likely wanted.
  for (const intent of ['pointerover', 'focus']) button.addEventListener(intent, () => prepareFor(button.dataset.program));
}
stopButton.addEventListener('click', () => run?.stop());
document.getElementById('afresh').addEventListener('click', startAfresh);
new FilesPanel(store, load, say, restoreSample);
// The folder listed as the page opens; the samples added where it lacks
// them, in the folder's turn (and as it is then).
store.open().then(() => {
  if (loadable.some((name) => !store.files.has(name))) withFolder(() => store.open().then(addSamples), () => {});
});
if (navigator.storage && navigator.storage.persist) navigator.storage.persist();
if (navigator.serviceWorker) navigator.serviceWorker.register('service_worker.js').catch(() => {});
if (window.requestIdleCallback) requestIdleCallback(() => xterm().catch(() => { xtermReady = null; }));
performance.mark('usable');
