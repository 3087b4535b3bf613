// Runs a program of the web build under node as a script would run the
// native one: standard input and output are this process's own (bytes
// unchanged, no terminal), the working folder is the current one, and the
// exit status is the program's; a trap or an abort has its own
// (platform/web/host_interface.md). Usage: node node_runner.js <program>.js
'use strict';
const fs = require('fs');
const path = require('path');

function cannotStart(error) {
  process.stderr.write(`cannot start ${process.argv[2]}: ${error}\n`);
  process.exit(127);
}

let factory;
let wasmBinary;
try {
  factory = require(path.resolve(process.argv[2]));
  // Read here: node's fetch takes no file names.
  wasmBinary = fs.readFileSync(path.resolve(process.argv[2]).replace(/\.js$/, '.wasm'));
} catch (error) {
  cannotStart(error);
}

let pending = Buffer.alloc(0);
let ended = false;
let wake = null;
process.stdin.on('data', (bytes) => {
  pending = Buffer.concat([pending, bytes]);
  if (wake) wake();
});
process.stdin.on('end', () => {
  ended = true;
  if (wake) wake();
});

// Written at once and in order, so that both streams on one pipe show what
// the program wrote in the order it wrote it.
function writeAll(fd, bytes) {
  for (let at = 0; at < bytes.length;) {
    try {
      at += fs.writeSync(fd, bytes, at);
    } catch (error) {
      if (error.code !== 'EAGAIN') throw error;
    }
  }
}

let finished = false;
function finish(status) {
  if (finished) return;
  finished = true;
  process.exit(status);
}

// A trap while the program resumes from a wait surfaces here, not through
// main's promise.
let trapStatus;
function trapped(error) {
  process.stderr.write(`${process.argv[2]}: ${error && error.message ? error.message : error}\n`);
  finish(trapStatus);
}
process.on('uncaughtException', trapped);
process.on('unhandledRejection', trapped);

const settings = {
  terminal: false,
  wasmBinary,
  async readInput(size) {
    while (pending.length === 0 && !ended) await new Promise((resolve) => { wake = resolve; });
    wake = null;
    const typed = pending.subarray(0, Math.min(size, pending.length));
    pending = pending.subarray(typed.length);
    return new Uint8Array(typed);
  },
  async waitForKey() {},
  writeOutput(stream, bytes) {
    writeAll(stream === 2 ? 2 : 1, bytes);
  },
  onExit: finish,
  onAbort: (what) => trapped(what),
  quit(status) {
    finish(status);
  },
};

import('./page/statuses.js').then((statuses) => {
  trapStatus = statuses.trapStatus;
  return factory(settings);
}).then((program) => {
  program.FS.mkdir('/work');
  program.FS.mount(program.NODEFS, { root: process.cwd() }, '/work');
  program.FS.chdir('/work');
  program.ccall('main', 'number', [], [], { async: true }).then(
    (status) => finish(status),
    (error) => (error && typeof error.status === 'number' ? finish(error.status) : trapped(error)));
}, cannotStart);
