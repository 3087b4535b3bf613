/*
 * Works out the terminal's charset from the locale in the environment, and how many leading bytes
 * of a raw read make up one key press. keyLength needs the charset that terminalCharset gives,
 * because a plain key may be several bytes long.
 */
#include "terminal.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace console {

std::string localeName() {
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value && *value) return value;
    }
    return "";
}

Charset terminalCharset(std::string_view locale) {
    const size_t dot = locale.find('.');
    if (dot == std::string_view::npos) return Charset::gbk;
    std::string codeset;
    // With no '@' the count comes out huge, and substr stops at the end of the name.
    for (char c : locale.substr(dot + 1, locale.find('@', dot) - dot - 1))
        if (c != '-' && c != '_') codeset += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return codeset == "utf8" ? Charset::utf8 : Charset::gbk;
}

namespace {

const char escape = '\x1b';

// ESC [ parameters... final byte (0x40 to 0x7E); cut short if the read was.
size_t controlSequenceLength(std::string_view bytes) {
    size_t end = 2;
    while (end < bytes.size() && (bytes[end] < 0x40 || bytes[end] > 0x7E)) ++end;
    // ESC [ 1 5 ~ gives 5; when the final byte is lacking, end already equals the size and the
    // minimum keeps it there.
    return std::min(end + 1, bytes.size());
}

}  // namespace

size_t keyLength(std::string_view bytes, Charset terminal) {
    if (bytes.size() < 2 || bytes[0] != escape) return characterLength(bytes, terminal);
    if (bytes[1] == '[') return controlSequenceLength(bytes);
    if (bytes[1] == 'O') return std::min<size_t>(3, bytes.size());
    return 1 + characterLength(bytes.substr(1), terminal);
}

}  // namespace console
