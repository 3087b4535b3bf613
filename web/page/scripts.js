// A classic script added to the page, for what is not an ES module (xterm.js,
// the programs' Emscripten scripts): resolves once it has run, to what
// take() then reads from the page.
export function loadScript(src, take = () => undefined) {
  return new Promise((resolve, reject) => {
    const script = document.createElement('script');
    script.src = src;
    script.onload = () => resolve(take());
    script.onerror = () => reject(new Error(src));
    document.head.append(script);
  });
}

// make() at the first call, its promise kept for every later one; a
// failure is forgotten, so that the next call tries again.
export function once(make) {
  let made = null;
  return () => {
    made ||= make().catch((error) => {
      made = null;
      throw error;
    });
    return made;
  };
}
