// One run of a program of the web build, as its host
// (platform/web/host_interface.md): its module loaded, the working folder
// handed to it in memory, what the user types handed over a line or a key
// at a time, what it writes shown, the files it changed stored at each
// prompt, and its end, however it comes, reported once with a status.

import { loadScript } from './scripts.js';
import { stoppedStatus, trapStatus } from './statuses.js';

const folder = '/work';

// A file of the program that could not be fetched: its name says which.
export class LoadFailure extends Error {
  constructor(file) {
    super(file);
    this.file = file;
  }
}

// Each program's script (its factory) and compiled module, fetched once; a
// failed fetch is forgotten, so that trying again fetches again.
const loads = new Map();

function loadFactory(name) {
  return loadScript(`${name}.js`, () => {
    const factory = window.Module;
    window.Module = undefined;  // the other program's script defines its own
    return factory;
  }).catch(() => Promise.reject(new LoadFailure(`${name}.js`)));
}

async function compile(name) {
  const file = `${name}.wasm`;
  const response = await fetch(file).catch(() => null);
  if (!response || !response.ok) throw new LoadFailure(file);
  try {
    return await WebAssembly.compileStreaming(response.clone());
  } catch (error) {  // a server that does not say application/wasm
    return WebAssembly.compile(await response.arrayBuffer()).catch(() => Promise.reject(new LoadFailure(file)));
  }
}

// Fetched and compiled ahead, so that a start need not wait for it; a
// failure is said when the program is started.
export function prepare(name) {
  load(name).catch(() => {});
}

function load(name) {
  if (!loads.has(name)) {
    const loading = Promise.all([loadFactory(name), compile(name)]);
    loads.set(name, loading);
    loading.catch(() => loads.delete(name));
  }
  return loads.get(name);
}

// The names of the folder's files that a call of the file system's
// operation may have changed, noted as the program makes them.
function watchChanges(fs, noted) {
  const note = (path) => {
    const name = typeof path === 'string' && path.startsWith(`${folder}/`) ? path.slice(folder.length + 1) : '';
    if (name && !name.includes('/')) noted.add(name);
  };
  const wrap = (operation, paths) => {
    const original = fs[operation];
    fs[operation] = function (...args) {
      for (const path of paths(...args)) note(path);
      return original.apply(this, args);
    };
  };
  const streamPath = (stream) => [typeof stream === 'object' ? stream.path : fs.getStream(stream)?.path];
  wrap('open', (path, flags) => (typeof flags === 'number' && flags & 0x243 ? [path] : []));  // written, made or emptied
  wrap('write', streamPath);
  wrap('ftruncate', streamPath);
  wrap('truncate', (path) => [path]);
  wrap('allocate', streamPath);
  wrap('rename', (from, to) => [from, to]);
  wrap('unlink', (path) => [path]);
}

// Starts name with the folder's files (a Map of names to bytes). host:
// output(bytes, stream) shows what the program writes (stream 1 or 2); changed(changes) stores
// [name, bytes or null] pairs; prompting() says it waits for the user;
// awaitingKey(yes) says whether it waits for a key; and, where given,
// event(bytes) takes what the program tells a page beside its terminal.
// Resolves to the run once the program is ready.
export async function start(name, files, host) {
  const [factory, module] = await load(name);
  return new Run(name, factory, module, files, host).ready;
}

class Run {
  constructor(name, factory, module, files, host) {
    this.name = name;
    this.host = host;
    this.typed = new Uint8Array(0);
    this.inputEnded = false;
    this.wake = null;
    this.wakeKey = null;
    this.noted = new Set();
    this.stored = Promise.resolve();
    let reportEnd;
    this.ended = new Promise((resolve) => { reportEnd = resolve; });
    this.end = (status) => {
      if (this.status !== undefined) return;
      this.status = status;
      this.wake = this.wakeKey = null;  // a stopped program waits for ever, unseen
      reportEnd(status);
    };
    this.ready = this.instantiate(factory, module, files);
  }

  async instantiate(factory, module, files) {
    const run = this;
    this.program = await factory({
      terminal: true,
      instantiateWasm(imports, receive) {
        WebAssembly.instantiate(module, imports).then((instance) => receive(instance, module),
          () => run.end(trapStatus));
        return {};
      },
      readInput: (size) => this.readInput(size),
      waitForKey: () => this.waitForKey(),
      writeOutput: (stream, bytes) => this.host.output(bytes, stream),
      ...(this.host.event ? { tellPage: (bytes) => this.host.event(bytes) } : {}),
      onAbort: () => this.end(trapStatus),
      print() {},
      printErr() {},
    });
    const fs = this.program.FS;
    fs.mkdir(folder);
    for (const [name, bytes] of files) fs.writeFile(`${folder}/${name}`, bytes);
    fs.chdir(folder);
    watchChanges(fs, this.noted);
    return this;
  }

  // Runs main to its end, whatever it is; resolves to the status.
  // A trap while the program resumes from a wait surfaces as the page's
  // own uncaught error, not through main's promise: a trap of its code, or
  // an error thrown through its script. Another error of the page (a
  // picture's handler) is not the program's.
  async run() {
    const ofProgram = (error) => error instanceof WebAssembly.RuntimeError
      || String(error?.stack ?? '').includes(`/${this.name}.js`);
    const trapped = (event) => {
      if (ofProgram(event.error ?? event.reason)) this.end(trapStatus);
    };
    window.addEventListener('error', trapped);
    window.addEventListener('unhandledrejection', trapped);
    this.program.ccall('main', 'number', [], [], { async: true }).then(this.end, (error) => {
      this.end(error && typeof error.status === 'number' ? error.status : trapStatus);
    });
    const status = await this.ended;
    window.removeEventListener('error', trapped);
    window.removeEventListener('unhandledrejection', trapped);
    await this.store();  // the end is told once its files are kept
    return status;
  }

  // The files the program changed since last time, stored; resolves once
  // the browser has them and every file stored before.
  store() {
    if (this.noted.size === 0) return this.stored;
    const fs = this.program.FS;
    const changes = [...this.noted].map((name) => {
      const path = `${folder}/${name}`;
      const found = fs.analyzePath(path);
      return [name, found.exists && fs.isFile(found.object.mode) ? fs.readFile(path) : null];
    });
    this.noted.clear();
    this.stored = Promise.all([this.stored, this.host.changed(changes)]);
    return this.stored;
  }

  // A file the user loaded while the program runs: its folder has it too.
  put(name, bytes) {
    this.program.FS.writeFile(`${folder}/${name}`, bytes);
    this.noted.delete(name);
  }

  // Ends the program at once, as closing its console would; it only ever
  // waits between two saves.
  stop() {
    this.end(stoppedStatus);
  }

  type(bytes) {
    const joined = new Uint8Array(this.typed.length + bytes.length);
    joined.set(this.typed);
    joined.set(bytes, this.typed.length);
    this.typed = joined;
    if (this.wake) this.wake();
  }

  endInput() {
    this.inputEnded = true;
    if (this.wake) this.wake();
  }

  // A key was pressed: true where the program waited for one (it takes it).
  pressKey() {
    if (!this.wakeKey) return false;
    const wake = this.wakeKey;
    this.wakeKey = null;
    wake();
    return true;
  }

  async readInput(size) {
    this.prompting();
    while (this.typed.length === 0 && !this.inputEnded) await new Promise((resolve) => { this.wake = resolve; });
    this.wake = null;
    const bytes = this.typed.slice(0, Math.min(size, this.typed.length));
    this.typed = this.typed.subarray(bytes.length);
    return bytes;
  }

  async waitForKey() {
    await new Promise((resolve) => {
      this.wakeKey = resolve;
      this.prompting();
      this.host.awaitingKey(true);
    });
    this.host.awaitingKey(false);
  }

  prompting() {
    this.store();
    this.host.prompting();
  }
}
