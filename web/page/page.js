// The page around the two programs of the web build: a terminal (xterm.js)
// with a line editor, GBK for what is typed, the working folder kept in the
// browser's storage (IndexedDB), its files to download, one's own ID.txt or
// map.txt to load, and the programs started and ended as in a console.
'use strict';

const folder = '/work';
const largestUpload = 16 * 1024 * 1024;  // the whole folder lives in memory
const samples = ['ID.txt', 'map.txt'];
const statusLine = document.getElementById('status');
const storageLine = document.getElementById('storage');

const term = new Terminal({
  screenReaderMode: true,  // the screen's text in the page, for screen readers
  convertEol: true,
  cols: 110,
  rows: 36,
  fontFamily: '"WenQuanYi Zen Hei Mono", "WenQuanYi Zen Hei", monospace',
});
term.open(document.getElementById('terminal'));
window.moxiangTerminal = term;  // what the page's tests read the screen through

// GBK: the browser decodes it; the encoder is that decoder's table reversed.
const gbkDecoder = new TextDecoder('gbk');
const gbkPairs = new Map();
for (let lead = 0x81; lead <= 0xFE; ++lead) {
  for (let trail = 0x40; trail <= 0xFE; ++trail) {
    if (trail === 0x7F) continue;
    const character = gbkDecoder.decode(new Uint8Array([lead, trail]));
    if (character.length === 1 && character !== '\uFFFD' && !gbkPairs.has(character)) {
      gbkPairs.set(character, [lead, trail]);
    }
  }
}
function toGbk(text) {
  const bytes = [];
  for (const character of text) {
    const code = character.codePointAt(0);
    if (code < 0x80) bytes.push(code);
    else bytes.push(...(gbkPairs.get(character) || [0x3F]));  // no GBK form: "?"
  }
  return new Uint8Array(bytes);
}

// Columns a character takes on the terminal: East Asian ones two.
function columns(character) {
  return character.codePointAt(0) >= 0x1100 ? 2 : 1;
}

// What the program reads: lines typed and ended with Enter, as GBK bytes.
let program = null;
let typed = '';
let queued = new Uint8Array(0);
let inputEnded = false;
let wakeReader = null;
let wakeKey = null;

function hand(bytes) {
  const joined = new Uint8Array(queued.length + bytes.length);
  joined.set(queued);
  joined.set(bytes, queued.length);
  queued = joined;
  if (wakeReader) wakeReader();
}

term.onData((data) => {
  if (!program) return;
  if (wakeKey) {  // the pause takes one key, not shown
    const wake = wakeKey;
    wakeKey = null;
    wake();
    return;
  }
  for (const character of data) {  // composed text from an input method arrives whole
    if (character === '\r') {
      term.write('\r\n');
      hand(toGbk(typed + '\n'));
      typed = '';
    } else if (character === '\x7f' || character === '\b') {
      const characters = [...typed];
      const last = characters.pop();
      if (last === undefined) continue;
      typed = characters.join('');
      term.write('\b \b'.repeat(columns(last)));
    } else if (character === '\x04') {  // Ctrl-D on an empty line ends the input
      if (typed === '') {
        inputEnded = true;
        if (wakeReader) wakeReader();
      }
    } else if (character >= ' ') {
      typed += character;
      term.write(character);
    }
  }
});

// The working folder in the browser's storage.
let storageWorks = true;
function keepFiles(instance, populate) {
  return new Promise((resolve) => {
    instance.FS.syncfs(populate, (error) => {
      if (error && storageWorks) {
        storageWorks = false;
        storageLine.textContent = '浏览器不允许保存文件（例如隐私窗口或空间已满），文件不会被保留。 ' +
          'The browser keeps no files here (a private window, or no space left): they will be lost.';
        storageLine.hidden = false;
      }
      resolve();
    });
  });
}

// Changes the user asked for while no program ran: made when the next starts.
let pending = [];
let shownFiles = new Map();

function showFiles(instance) {
  shownFiles = new Map();
  for (const name of instance.FS.readdir(folder)) {
    if (name === '.' || name === '..') continue;
    const path = `${folder}/${name}`;
    if (instance.FS.isFile(instance.FS.stat(path).mode)) shownFiles.set(name, instance.FS.readFile(path));
  }
  const list = document.getElementById('files');
  list.replaceChildren();
  for (const [name, bytes] of shownFiles) {
    const item = document.createElement('li');
    const link = document.createElement('a');
    link.textContent = `${name} (${bytes.length} B)`;
    link.download = name;
    link.href = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
    item.append(link);
    list.append(item);
  }
}

async function save(instance) {
  await keepFiles(instance, false);
  showFiles(instance);
}

async function applyPending(instance) {
  for (const change of pending) {
    if (change.afresh) {
      for (const name of instance.FS.readdir(folder)) {
        if (name !== '.' && name !== '..') instance.FS.unlink(`${folder}/${name}`);
      }
    } else {
      instance.FS.writeFile(`${folder}/${change.name}`, change.bytes);
    }
  }
  pending = [];
  for (const name of samples) {
    if (!instance.FS.analyzePath(`${folder}/${name}`).exists) {
      const response = await fetch(`samples/${name}`);
      instance.FS.writeFile(`${folder}/${name}`, new Uint8Array(await response.arrayBuffer()));
    }
  }
}

const factories = {};
function loadFactory(name) {
  if (!factories[name]) {
    factories[name] = new Promise((resolve, reject) => {
      const script = document.createElement('script');
      script.src = `${name}.js`;
      script.onload = () => {
        resolve(window.Module);
        window.Module = undefined;  // the next program's script defines its own
      };
      script.onerror = () => reject(new Error(`${name}.js could not be loaded`));
      document.head.append(script);
    });
  }
  return factories[name];
}

function ended(name, status) {
  statusLine.textContent = `${name} 已结束，退出状态 ${status}。再按上面的按钮重新启动。 ` +
    `${name} ended with status ${status}. Press its button to start it again.`;
}

async function run(name) {
  const settings = {
    terminal: true,
    async readInput(size) {
      await save(instance);
      while (queued.length === 0 && !inputEnded) await new Promise((resolve) => { wakeReader = resolve; });
      wakeReader = null;
      const bytes = queued.subarray(0, Math.min(size, queued.length));
      queued = queued.subarray(bytes.length);
      return new Uint8Array(bytes);
    },
    async waitForKey() {
      const key = new Promise((resolve) => { wakeKey = resolve; });  // a key pressed while saving counts
      await save(instance);
      await key;
    },
    writeOutput(stream, bytes) {
      term.write(bytes);
    },
    print() {},
    printErr() {},
  };
  const factory = await loadFactory(name);
  const instance = await factory(settings);
  instance.FS.mkdir(folder);
  instance.FS.mount(instance.IDBFS, {}, folder);
  await keepFiles(instance, true);
  await applyPending(instance);
  instance.FS.chdir(folder);
  await save(instance);
  program = instance;
  typed = '';
  queued = new Uint8Array(0);
  inputEnded = false;
  term.reset();
  term.focus();
  statusLine.textContent = `${name} 运行中。 ${name} is running.`;
  let status;
  try {
    status = await instance.ccall('main', 'number', [], [], { async: true });
  } catch (error) {
    if (!error || typeof error.status !== 'number') throw error;
    status = error.status;
  }
  program = null;
  await save(instance);
  ended(name, status);
}

// One tab works on the folder at a time; another says so and waits.
async function start(name) {
  if (program) return;
  for (const button of document.querySelectorAll('nav button')) button.disabled = true;
  try {
    const work = () => run(name);
    if (navigator.locks) {
      const ran = await navigator.locks.request('moxiang-folder', { ifAvailable: true },
        (lock) => (lock ? work().then(() => true) : false));
      if (!ran) {
        statusLine.textContent = '另一个标签页正在使用工作文件夹，等它结束…… Another tab is using the folder: waiting for it…';
        await navigator.locks.request('moxiang-folder', work);
      }
    } else {
      await work();
    }
  } catch (error) {
    statusLine.textContent = `${name} 无法启动：${error.message || error} ${name} could not start: ${error.message || error}`;
  } finally {
    for (const button of document.querySelectorAll('nav button')) button.disabled = false;
  }
}

for (const name of ['bookstore', 'Game']) {
  document.getElementById(`start-${name}`).addEventListener('click', () => start(name));
}

async function change(entry) {
  pending.push(entry);
  if (program) {
    await applyPending(program);
    await save(program);
  } else {
    statusLine.textContent = '下次启动程序时生效。 Takes effect when a program starts.';
  }
}

document.getElementById('upload').addEventListener('change', async (event) => {
  const file = event.target.files[0];
  event.target.value = '';
  if (!file) return;
  if (!samples.includes(file.name)) {
    statusLine.textContent = `只能载入 ID.txt 或 map.txt。 Only ID.txt or map.txt can be loaded.`;
  } else if (file.size > largestUpload) {
    statusLine.textContent = `${file.name} 超过 16 MB，未载入。 ${file.name} is over 16 MB: not loaded.`;
  } else {
    await change({ name: file.name, bytes: new Uint8Array(await file.arrayBuffer()) });
  }
});

document.getElementById('afresh').addEventListener('click', async () => {
  if (confirm('删除工作文件夹中的所有文件并恢复示例？ Delete every file of the folder and restore the samples?')) {
    await change({ afresh: true });
  }
});

if (navigator.storage && navigator.storage.persist) navigator.storage.persist();
