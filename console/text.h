// What the console module knows about text, the same on every platform:
// character lengths in the two charsets, which charset a locale names, how
// many bytes one key press is, and the columns a GBK character must fill.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace console {

enum class Charset { gbk, utf8 };

// Length of the well-formed character at the start of bytes in the given
// charset; 1 for a byte that starts none (or starts one not complete yet).
size_t characterLength(std::string_view bytes, Charset charset);

// The charset of a locale name ("zh_CN.UTF-8", "C.utf8", "en_US.UTF-8@euro",
// "zh_CN.GBK"). No locale at all, "C" and "POSIX" mean UTF-8, as current
// language runtimes take them; any other codeset gets the program's GBK bytes.
Charset localeCharset(std::string_view locale);

// Bytes of the first key press in what a raw read returned: an escape
// sequence (arrows, function keys), Alt with a key, or one character.
size_t keyLength(std::string_view bytes, Charset terminal);

// UTF-8 text in which every character fills as many columns as its GBK form
// has bytes, which is what a GBK console shows: a character that the terminal
// draws one column wide but GBK writes in two bytes is drawn twice when it is
// a dash (so rules keep their length) and followed by a space otherwise.
// columns gives a character's width on the terminal (wcwidth).
std::string fitGbkColumns(std::string_view utf8, int (*columns)(char32_t));

}  // namespace console
