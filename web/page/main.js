// The page: two programs to start and stop, their terminal, the working
// folder's panel, the tab's turn with the folder, and the site kept for
// offline use.
import { FolderStore } from './folder_store.js';
import { FilesPanel, loadable } from './files_panel.js';
import { LoadFailure, start, stoppedStatus, trapStatus } from './program.js';
import { withFolder } from './tab_lock.js';
import { TerminalView } from './terminal_view.js';

const statusLine = document.getElementById('status');
const terminalFrame = document.getElementById('terminal');
const controls = [...document.querySelectorAll('.start'), document.getElementById('afresh')];
const stopButton = document.getElementById('stop');
const say = (text) => { statusLine.textContent = text; };

const store = new FolderStore();
const view = new TerminalView(terminalFrame);
window.moxiangTerminal = view.term;  // what the page's tests read the screen through
let run = null;

function busy(yes) {
  for (const control of controls) control.disabled = yes;
}

const otherTab = () => say('另一个标签页正在使用工作文件夹，等它结束…… Another tab is using the folder: waiting for it…');

// The samples, where the folder lacks them, stored at once.
async function addSamples() {
  const missing = [];
  for (const name of loadable.filter((file) => !store.files.has(file))) {
    const response = await fetch(`samples/${name}`).catch(() => null);
    if (response && response.ok) await store.write([[name, new Uint8Array(await response.arrayBuffer())]]);
    else missing.push(name);
  }
  return missing;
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

async function play(name) {
  await store.open();  // as another tab may have left it
  const missing = await addSamples();
  const note = missing.length ? `示例 ${missing.join('、')} 无法取得。 The sample ${missing.join(', ')} could not be fetched. ` : '';
  say(`${note}正在载入 ${name}…… Loading ${name}…`);
  terminalFrame.setAttribute('aria-busy', 'true');
  let loading = true;
  run = await start(name, store.files, {
    output: (bytes) => view.write(bytes),
    changed: (changes) => store.write(changes),
    prompting() {
      if (!loading) return;
      loading = false;
      terminalFrame.removeAttribute('aria-busy');
      say(`${note}${name} 运行中。 ${name} is running.`);
    },
  });
  view.attach(run);
  stopButton.disabled = false;
  try {
    const status = await run.run();
    say(endedText(name, status));
  } finally {
    view.detach();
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
  try {
    await withFolder(() => play(name), otherTab);
  } catch (error) {
    failed(name, error);
  } finally {
    busy(false);
  }
}

// A file the user loaded: stored at once, and in the running program's folder.
async function load(name, bytes) {
  if (run) {
    run.put(name, bytes);
    await store.write([[name, bytes]]);
  } else {
    await withFolder(() => store.write([[name, bytes]]), otherTab);
  }
  say(`已载入 ${name}。 ${name} is loaded.`);
}

async function startAfresh() {
  if (!confirm('删除工作文件夹中的所有文件并恢复示例？ Delete every file of the folder and restore the samples?')) return;
  busy(true);
  try {
    await withFolder(async () => {
      await store.clear();
      await addSamples();
    }, otherTab);
    say('已恢复示例。 The samples are back.');
  } finally {
    busy(false);
  }
}

for (const button of document.querySelectorAll('.start')) {
  button.addEventListener('click', () => startProgram(button.dataset.program));
}
stopButton.addEventListener('click', () => run?.stop());
document.getElementById('afresh').addEventListener('click', startAfresh);
new FilesPanel(store, load, say);
store.open();
if (navigator.storage && navigator.storage.persist) navigator.storage.persist();
if (navigator.serviceWorker) navigator.serviceWorker.register('service_worker.js').catch(() => {});
performance.mark('usable');
