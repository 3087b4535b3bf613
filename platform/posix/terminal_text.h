// What a POSIX terminal's bytes mean: how many one key press is, and the
// columns a GBK character must fill when a UTF-8 terminal shows it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "text.h"

namespace platform {

// Bytes of the first key press in what a raw read returned: an escape
// sequence (arrows, function keys), Alt with a key, or one character.
size_t keyLength(std::string_view bytes, Charset terminal);

// UTF-8 text in which every character fills as many columns as its GBK form
// has bytes, which is what a GBK console shows: a character that the terminal
// draws one column wide but GBK writes in two bytes is drawn twice when it is
// a dash (so rules keep their length) and followed by a space otherwise.
// columns gives a character's width on the terminal (wcwidth).
std::string fitGbkColumns(std::string_view utf8, int (*columns)(char32_t));

// A character's width on the terminal, as the C library's locale has it.
int terminalColumns(char32_t c);

}  // namespace platform
