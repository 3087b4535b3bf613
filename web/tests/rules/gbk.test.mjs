// What is typed, as the programs read it: GBK, "?" for what GBK lacks.
import test from 'node:test';
import assert from 'node:assert';
import { execFileSync } from 'node:child_process';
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

// The browser's GBK and the programs' (iconv's, as the native programs and
// the compiler's literals have it) over every two-byte code: where both
// decode a code they agree, and the codes only the browser decodes are the
// user-defined areas, which it gives private-use characters. Decided: those
// are not the programs' GBK, so the page types "?" for such a character.
test("the page's GBK is the programs' GBK", () => {
  const codes = [];
  for (let lead = 0x81; lead <= 0xFE; ++lead) {
    for (let trail = 0x40; trail <= 0xFE; ++trail) if (trail !== 0x7F) codes.push([lead, trail]);
  }
  // One code a line; iconv -c leaves a line empty where it knows no character.
  const input = Buffer.from(codes.flatMap((code) => [...code, 0x0A]));
  const lines = execFileSync('iconv', ['-c', '-f', 'GBK', '-t', 'UTF-8'], { input, maxBuffer: 1 << 24 }).toString()
    .split('\n');
  const decoder = new TextDecoder('gbk');
  const privateUse = (character) => /^[\uE000-\uF8FF]$/u.test(character);
  const disagreements = [];
  codes.forEach(([lead, trail], at) => {
    const browser = decoder.decode(new Uint8Array([lead, trail]));
    const programs = lines[at];
    const onlyTheBrowsers = programs === '' && privateUse(browser);
    if (browser !== programs && !onlyTheBrowsers) disagreements.push(`${lead.toString(16)}${trail.toString(16)}: ${browser} / ${programs}`);
    if (onlyTheBrowsers) assert.deepStrictEqual([...toGbk(browser)], [0x3F], 'a private-use character is typed as "?"');
  });
  assert.deepStrictEqual(disagreements, []);
});
