// The working folder's panel: its files, each downloaded when asked for
// (the bytes the program wrote, made into a link for that one download),
// a sample file each restored on its own;
// one's own ID.txt or map.txt loaded, under whatever name the browser gave
// a download of it ("ID (1).txt", "map(2).txt"), or after asking.
export const largestUpload = 16 * 1024 * 1024;  // the whole folder lives in memory
export const loadable = ['ID.txt', 'map.txt'];

// The file a name stands for, by its stem ("ID (1).txt" is ID.txt), or null.
export function loadedAs(name) {
  const stem = name.replace(/\.txt$/i, '').replace(/\s*[(（]\d+[)）]$/, '').replace(/\s*-\s*\d+$/, '');
  return loadable.find((file) => file.replace(/\.txt$/, '').toLowerCase() === stem.toLowerCase()) || null;
}

// Offers bytes as a download called name; the link lives for that one.
function download(name, bytes) {
  const link = document.createElement('a');
  link.download = name;
  link.href = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
  link.click();
  // The browser has taken the bytes once the download started.
  setTimeout(() => URL.revokeObjectURL(link.href), 30000);
}

export class FilesPanel {
  // store: the folder (folder_store.js); load(name, bytes): what loading
  // does; restore(name): a sample back in place of the file.
  constructor(store, load, say, restore) {
    this.store = store;
    this.load = load;
    this.say = say;
    this.list = document.getElementById('files');
    this.storageLine = document.getElementById('storage');
    store.onChange(() => this.show());
    this.list.addEventListener('click', (event) => {
      const sample = event.target.closest('button')?.dataset.sample;
      if (sample) restore(sample);
      const name = event.target.closest('a')?.getAttribute('download');
      if (!name || !store.files.has(name)) return;
      event.preventDefault();
      download(name, store.files.get(name));
    });
    document.getElementById('upload').addEventListener('change', (event) => this.upload(event.target));
  }

  show() {
    const items = [...this.store.files].sort(([a], [b]) => a.localeCompare(b)).map(([name, bytes]) => {
      const item = document.createElement('li');
      const link = document.createElement('a');
      link.textContent = `${name} (${bytes.length} B)`;
      link.download = name;
      link.href = '#';
      item.append(link);
      if (loadable.includes(name)) {
        const restore = document.createElement('button');
        restore.type = 'button';
        restore.dataset.sample = name;
        restore.textContent = '恢复示例 Restore the sample';
        restore.setAttribute('aria-label', `${restore.textContent} ${name}`);  // what it shows, then which
        item.append(' ', restore);
      }
      return item;
    });
    this.list.replaceChildren(...items);
    this.storageLine.hidden = this.store.kept();
  }

  async upload(input) {
    const file = input.files[0];
    input.value = '';
    if (!file) return;
    if (file.size > largestUpload) {
      this.say(`${file.name} 超过 16 MB，未载入。 ${file.name} is over 16 MB: not loaded.`);
      return;
    }
    const name = loadedAs(file.name) || await this.ask(file.name);
    if (name) await this.load(name, new Uint8Array(await file.arrayBuffer()));
  }

  // Which file one with another name is meant to be, or null.
  ask(name) {
    const dialog = document.getElementById('load-as');
    dialog.querySelector('.name').textContent = name;
    dialog.returnValue = '';
    dialog.showModal();
    return new Promise((resolve) => {
      dialog.addEventListener('close', () => resolve(loadable.includes(dialog.returnValue) ? dialog.returnValue : null),
        { once: true });
    });
  }
}
