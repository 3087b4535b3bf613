// Which file a loaded one stands for, by its name: as browsers name a
// second download of it, or none (the page then asks).
import test from 'node:test';
import assert from 'node:assert';
import { loadedAs } from '../../page/files_panel.js';

test('a loaded file counts as ID.txt or map.txt by its stem', () => {
  const cases = [
    ['ID.txt', 'ID.txt'], ['map.txt', 'map.txt'], ['ID (1).txt', 'ID.txt'], ['map(2).txt', 'map.txt'],
    ['id.TXT', 'ID.txt'], ['MAP (12).txt', 'map.txt'], ['map-2.txt', 'map.txt'], ['ID（1）.txt', 'ID.txt'],
    ['ID', 'ID.txt'],
    ['IDs.txt', null], ['my map.txt', null], ['ID.txt.bak', null], ['map (x).txt', null], ['书籍.txt', null], ['', null],
  ];
  for (const [name, file] of cases) assert.strictEqual(loadedAs(name), file, name);
});
