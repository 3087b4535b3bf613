// What is typed, as the programs read it: GBK, "?" for what GBK lacks.
import test from 'node:test';
import assert from 'node:assert';
import { toGbk } from '../../page/gbk.js';

test('typed text in GBK', () => {
  const cases = [
    ['12\n', [0x31, 0x32, 0x0A]],
    ['老板', [0xC0, 0xCF, 0xB0, 0xE5]],
    ['书a', [0xCA, 0xE9, 0x61]],
    ['€', [0x3F]],  // not in GBK's double bytes: the programs get "?"
    ['😀x', [0x3F, 0x78]],
    ['', []],
  ];
  for (const [text, bytes] of cases) assert.deepStrictEqual([...toGbk(text)], bytes, text);
});
