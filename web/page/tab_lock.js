// One tab works on the folder at a time (a program's run, a file loaded,
// a fresh start); another says so through waiting(takeOver) and waits its
// turn, or calls takeOver() and has the folder at once: the tab that had it
// is told through lost(), and its work ends on its own.
const lockName = 'moxiang-folder';
const skipped = Symbol('not given the folder');

// work under the lock taken with options: its result, also where another
// tab takes the lock over meanwhile; skipped where the lock was not given.
function hold(options, work, lost) {
  let working = null;
  return navigator.locks.request(lockName, options, (lock) => {
    if (!lock) return undefined;
    working = work();
    return working;
  }).then(() => working ?? skipped, (error) => {
    if (error.name !== 'AbortError') throw error;
    if (!working) return skipped;  // given up while it waited
    lost();
    return working;
  });
}

// Where the browser gives no locks (none at all, or refused: it keeps no
// site data), it keeps no folder either, and each tab works on its own.
export async function withFolder(work, waiting, lost) {
  if (!navigator.locks) return work();
  let now;
  try {
    now = await hold({ ifAvailable: true }, work, lost);
  } catch (error) {
    if (error.name === 'SecurityError') return work();
    throw error;
  }
  if (now !== skipped) return now;
  const queued = new AbortController();
  return new Promise((resolve, reject) => {
    waiting(() => {
      queued.abort();
      hold({ steal: true }, work, lost).then(resolve, reject);
    });
    hold({ signal: queued.signal }, work, lost).then((result) => {
      if (result !== skipped) resolve(result);
    }, reject);
  });
}
