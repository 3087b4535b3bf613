// The working folder as the browser keeps it: each file under its name in
// IndexedDB, written when it changes and only then, and held in memory
// here for the programs and the downloads. The records are laid out as
// Emscripten's IDBFS lays them out (database "/work", store "FILE_DATA",
// key "/work/<name>"), so that a folder kept by an earlier page still
// opens. Where the browser keeps nothing (no IndexedDB, blocked storage,
// a full disk), the folder lives in memory alone and kept() says so.
const database = '/work';
const version = 21;
const records = 'FILE_DATA';
const prefix = '/work/';
const fileMode = 0o100644;

function request(operation) {
  return new Promise((resolve, reject) => {
    operation.onsuccess = () => resolve(operation.result);
    operation.onerror = () => reject(operation.error);
  });
}

// Refused as a rejection, however the browser refuses (Firefox set to
// block site data throws at once).
async function openDatabase() {
  if (!globalThis.indexedDB) throw new Error('no IndexedDB');
  const opening = indexedDB.open(database, version);
  opening.onupgradeneeded = () => {
    const made = opening.result;
    if (!made.objectStoreNames.contains(records)) {
      made.createObjectStore(records).createIndex('timestamp', 'timestamp', { unique: false });
    }
  };
  return request(opening);
}

export class FolderStore {
  constructor() {
    this.files = new Map();  // name: its bytes
    this.db = null;
    this.failed = false;
    this.listeners = [];
    this.opening = new Set();  // per open under way, the changes written meanwhile
  }

  // The folder as the browser keeps it now (another tab may have changed
  // it), with what this page wrote while it was read: the read saw the
  // folder as it was before that.
  async open() {
    if (!this.db && !this.failed) this.db = await openDatabase().catch(() => this.fail());
    if (!this.db) {
      this.changed();
      return;
    }
    const meanwhile = new Map();
    this.opening.add(meanwhile);
    const stored = new Map();
    await this.transaction('readonly', (store) => new Promise((resolve, reject) => {
      const walk = store.openCursor();
      walk.onsuccess = () => {
        const cursor = walk.result;
        if (!cursor) return resolve();
        const name = String(cursor.key).slice(prefix.length);
        if (String(cursor.key).startsWith(prefix) && !name.includes('/') && cursor.value.contents) {
          stored.set(name, new Uint8Array(cursor.value.contents));
        }
        cursor.continue();
      };
      walk.onerror = () => reject(walk.error);
    }));
    this.opening.delete(meanwhile);
    for (const [name, bytes] of meanwhile) {
      if (bytes) stored.set(name, bytes);
      else stored.delete(name);
    }
    if (this.db) this.files = stored;
    this.changed();
  }

  // Whether what is stored outlives the page.
  kept() {
    return !this.failed;
  }

  // Called with no arguments whenever the files or kept() change.
  onChange(listener) {
    this.listeners.push(listener);
  }

  changed() {
    for (const listener of this.listeners) listener();
  }

  fail() {
    this.failed = true;
    this.db = null;
    return null;
  }

  async transaction(mode, work) {
    try {
      const transaction = this.db.transaction(records, mode);
      const done = new Promise((resolve, reject) => {
        transaction.oncomplete = resolve;
        transaction.onabort = () => reject(transaction.error);
      });
      await Promise.all([work(transaction.objectStore(records)), done]);
    } catch (error) {
      this.fail();
    }
  }

  // Each change: [name, bytes], or [name, null] for a file that is gone.
  async write(changes) {
    for (const [name, bytes] of changes) {
      if (bytes) this.files.set(name, bytes);
      else this.files.delete(name);
      for (const meanwhile of this.opening) meanwhile.set(name, bytes);
    }
    if (this.db) {
      await this.transaction('readwrite', (store) => Promise.all(changes.map(([name, bytes]) => request(bytes
        ? store.put({ timestamp: new Date(), mode: fileMode, contents: bytes }, prefix + name)
        : store.delete(prefix + name)))));
    }
    this.changed();
  }

  // Every file removed.
  async clear() {
    await this.write([...this.files.keys()].map((name) => [name, null]));
  }
}
