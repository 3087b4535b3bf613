// One tab works on the folder at a time (a program's run, a file loaded,
// a fresh start); another says so through waiting() and waits its turn.
const lockName = 'moxiang-folder';

export async function withFolder(work, waiting) {
  if (!navigator.locks) return work();
  let ran = false;
  let result;
  await navigator.locks.request(lockName, { ifAvailable: true }, async (lock) => {
    if (!lock) return;
    ran = true;
    result = await work();
  });
  if (ran) return result;
  waiting();
  return navigator.locks.request(lockName, work);
}
