// What Game's own loader says of a map: Game started on it, out of sight,
// reads map.txt as it always does, says each fault on its error stream
// (and waits for a key, which it is given), and is told 0 at its menu.
// Nothing it does reaches the folder.
import { start } from './program.js';

// Resolves to the loader's words, empty where it took the whole map.
export async function loaderSays(bytes) {
  const said = [];
  let run = null;
  run = await start('Game', new Map([['map.txt', bytes]]), {
    output: (written, stream) => { if (stream === 2) said.push(written.slice()); },
    prompting() {},
    awaitingKey: (yes) => { if (yes) run.pressKey(); },
    changed: async () => {},
  });
  run.type(new TextEncoder().encode('0\n'));
  await run.run();
  const decoder = new TextDecoder();
  return said.map((part) => decoder.decode(part, { stream: true })).join('').trim();
}
