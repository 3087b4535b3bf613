// The user's charset, from the locale variables.
#include <cctype>
#include <cstdlib>
#include <string>
#include <string_view>

#include "posix.h"

namespace platform {

namespace {

std::string_view localeName() {
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value && *value) return value;
    }
    return "";
}

// "zh_CN.UTF-8", "C.utf8", "en_US.UTF-8@euro": the codeset between the dot
// and the modifier, compared without case, dashes or underscores.
Charset localeCharset(std::string_view locale) {
    if (locale.empty() || locale == "C" || locale == "POSIX") return Charset::utf8;
    const size_t dot = locale.find('.');
    if (dot == std::string_view::npos) return Charset::gbk;
    std::string codeset;
    for (char c : locale.substr(dot + 1, locale.find('@', dot) - dot - 1))
        if (c != '-' && c != '_') codeset += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return codeset == "utf8" ? Charset::utf8 : Charset::gbk;
}

}  // namespace

Charset userCharset() { return localeCharset(localeName()); }

}  // namespace platform
