// The runner's statuses: the program's own, a trap's, and a program that
// cannot start, with stand-ins for a program's module.
import test from 'node:test';
import assert from 'node:assert';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const runner = fileURLToPath(new URL('../../node_runner.js', import.meta.url));

// A module whose main ends as ending (JavaScript run inside the stand-in).
function standIn(ending) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'runner-'));
  fs.writeFileSync(path.join(folder, 'program.js'), `module.exports = async (settings) => ({
    FS: { mkdir() {}, mount() {}, chdir() {} },
    ccall: async () => { ${ending} },
  });\n`);
  fs.writeFileSync(path.join(folder, 'program.wasm'), '');
  return path.join(folder, 'program.js');
}

test('a run ends with its own status, a trap with 134, a program that cannot start with 127', () => {
  const cases = [
    { ending: 'return 3;', status: 3 },
    { ending: 'throw { status: 1 };', status: 1 },  // exit(1), as Emscripten throws it
    { ending: "throw new WebAssembly.RuntimeError('unreachable');", status: 134, said: /unreachable/ },
    { ending: "setTimeout(() => { throw new WebAssembly.RuntimeError('memory access out of bounds'); }); await new Promise(() => {});",
      status: 134, said: /out of bounds/ },
    { ending: "settings.onAbort('abort'); throw new WebAssembly.RuntimeError('Aborted(abort)');", status: 134 },
  ];
  for (const { ending, status, said } of cases) {
    const run = spawnSync(process.execPath, [runner, standIn(ending)], { encoding: 'utf8' });
    assert.strictEqual(run.status, status, ending);
    if (said) assert.match(run.stderr, said);
  }
  const missing = spawnSync(process.execPath, [runner, '/nonexistent/program.js'], { encoding: 'utf8' });
  assert.strictEqual(missing.status, 127);
  assert.match(missing.stderr, /cannot start/);
});
