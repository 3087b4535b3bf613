#include "terminal_text.h"

#include <cwchar>
#include <iostream>

#include "terminal_parts.h"

#include <algorithm>

namespace platform {

namespace {

const char escape = '\x1b';

// ESC [ parameters... final byte (0x40 to 0x7E); cut short if the read was.
size_t controlSequenceLength(std::string_view bytes) {
    size_t end = 2;
    while (end < bytes.size() && (bytes[end] < 0x40 || bytes[end] > 0x7E)) ++end;
    return std::min(end + 1, bytes.size());
}

// The code point of a well-formed UTF-8 character of the given length.
char32_t decode(std::string_view character) {
    static const unsigned char leadMask[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    char32_t point = static_cast<unsigned char>(character[0]) & leadMask[character.size()];
    for (size_t i = 1; i < character.size(); ++i)
        point = point << 6 | (static_cast<unsigned char>(character[i]) & 0x3F);
    return point;
}

bool isDash(char32_t c) {
    return (c >= U'\u2012' && c <= U'\u2015') || c == U'\u2500' || c == U'\u2501' || c == U'\u2550';
}

}  // namespace

size_t keyLength(std::string_view bytes, Charset terminal) {
    if (bytes.size() < 2 || bytes[0] != escape) return characterLength(bytes, terminal);
    if (bytes[1] == '[') return controlSequenceLength(bytes);
    if (bytes[1] == 'O') return std::min<size_t>(3, bytes.size());
    return 1 + characterLength(bytes.substr(1), terminal);
}

std::string fitGbkColumns(std::string_view utf8, int (*columns)(char32_t)) {
    std::string shown;
    shown.reserve(utf8.size());
    while (!utf8.empty()) {
        const std::string_view character = utf8.substr(0, characterLength(utf8, Charset::utf8));
        utf8.remove_prefix(character.size());
        shown += character;
        if (character.size() == 1) continue;  // ASCII: one byte in GBK too
        const char32_t point = decode(character);
        const int missing = 2 - std::max(columns(point), 0);
        if (missing <= 0) continue;
        if (isDash(point))
            shown += character;
        else
            shown.append(static_cast<size_t>(missing), ' ');
    }
    return shown;
}

int terminalColumns(char32_t c) { return wcwidth(static_cast<wchar_t>(c)); }

// A terminal's own escapes: the cursor home, the screen and the scrollback
// cleared.
void clearTerminal() { std::cout << "\x1b[H\x1b[2J\x1b[3J" << std::flush; }

}  // namespace platform
