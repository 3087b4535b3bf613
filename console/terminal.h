// What the console module needs to know about the terminal it talks to.
#pragma once

#include <string>
#include <string_view>

#include "recoding.h"

namespace console {

// The locale in effect for character types: LC_ALL, else LC_CTYPE, else
// LANG (the first that is set and not empty); "" when none is.
std::string localeName();

// The terminal's charset as the codeset part of a locale name tells it
// ("zh_CN.UTF-8", "C.utf8", "en_US.UTF-8@euro"). Only UTF-8 needs
// converting; GBK, GB18030 and anything else get the program's bytes as they are.
Charset terminalCharset(std::string_view locale);

// Bytes of the first key press in what a raw read returned: an escape
// sequence (arrows, function keys), Alt with a key, or one character.
size_t keyLength(std::string_view bytes, Charset terminal);

}  // namespace console
