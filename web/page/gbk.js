// What is typed, in GBK, the programs' encoding. The browser decodes GBK;
// the encoder is that decoder's table reversed, built when the first
// character outside ASCII is typed: most answers are digits, and building
// it takes a while.
let pairs = null;

// The browser gives GBK's user-defined areas private-use characters, which
// the programs' GBK (iconv's) has none of: they are typed as "?".
function privateUse(character) {
  return /^[\uE000-\uF8FF]$/u.test(character);
}

function table() {
  if (pairs) return pairs;
  pairs = new Map();
  const decoder = new TextDecoder('gbk');
  for (let lead = 0x81; lead <= 0xFE; ++lead) {
    for (let trail = 0x40; trail <= 0xFE; ++trail) {
      if (trail === 0x7F) continue;
      const character = decoder.decode(new Uint8Array([lead, trail]));
      if (character.length === 1 && character !== '\uFFFD' && !privateUse(character) && !pairs.has(character)) {
        pairs.set(character, [lead, trail]);
      }
    }
  }
  return pairs;
}

// text's GBK bytes; a character GBK lacks becomes "?".
export function toGbk(text) {
  const bytes = [];
  for (const character of text) {
    const code = character.codePointAt(0);
    if (code < 0x80) bytes.push(code);
    else bytes.push(...(table().get(character) || [0x3F]));
  }
  return new Uint8Array(bytes);
}
