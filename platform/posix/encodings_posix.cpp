// The encodings of lists on POSIX, through iconv. Emscripten's iconv decodes
// GBK but cannot encode it: there, GBK is encoded with a table made once
// from its decoder.
#include <iconv.h>

#include <cerrno>
#include <optional>
#include <unordered_map>

#include "encodings.h"
#include "recoding.h"
#include "text.h"

namespace platform {

namespace {

const iconv_t noConverter = reinterpret_cast<iconv_t>(-1);

// A UTF-16 unit, to pass over where it forms no character.
size_t utf16Unit(std::string_view bytes) { return std::min<size_t>(2, bytes.size()); }

// bytes converted whole; a character the target lacks, and bytes that form
// none (an incomplete one at the end too), become "?". Nothing where iconv
// has no such conversion.
std::optional<std::string> convert(const char* to, const char* from, std::string_view bytes) {
    const iconv_t converter = iconv_open(to, from);
    if (converter == noConverter) return std::nullopt;
    const std::string_view source(from);
    std::string rest(bytes);
    std::string out = convertComplete(converter, rest,
                                      source == "GBK"     ? gbkUnit
                                      : source == "UTF-8" ? utf8Unit
                                                          : utf16Unit);
    iconv_close(converter);
    return rest.empty() ? out : out + "?";
}

const char* charsetOf(Encoding encoding) {
    switch (encoding) {
    case Encoding::gbk: return "GBK";
    case Encoding::utf16le: return "UTF-16LE";
    case Encoding::utf16be: return "UTF-16BE";
    case Encoding::utf8:
    case Encoding::utf8WithMark: break;
    }
    return "UTF-8";
}

// Every GBK pair, by its character's UTF-8 form; made once, from the decoder.
const std::unordered_map<std::string, std::string>& gbkTable() {
    static const auto table = [] {
        std::unordered_map<std::string, std::string> pairs;
        for (int lead = 0x81; lead <= 0xFE; ++lead)
            for (int trail = 0x40; trail <= 0xFE; ++trail) {
                if (trail == 0x7F) continue;
                const std::string pair{static_cast<char>(lead), static_cast<char>(trail)};
                const std::string character = convert("UTF-8", "GBK", pair).value_or("?");
                if (character != "?") pairs.emplace(character, pair);
            }
        return pairs;
    }();
    return table;
}

std::string gbkByTable(std::string_view utf8) {
    std::string gbk;
    for (size_t at = 0; at < utf8.size();) {
        const std::string character(utf8.substr(at, characterLength(utf8.substr(at), Charset::utf8)));
        const auto found = gbkTable().find(character);
        gbk += static_cast<unsigned char>(character[0]) < 0x80 ? character
               : found != gbkTable().end()                     ? found->second
                                                               : "?";
        at += character.size();
    }
    return gbk;
}

}  // namespace

std::string asUtf8(std::string_view bytes, Encoding encoding) {
    if (encoding == Encoding::gbk) return std::string(bytes);
    const std::string_view mark = markOf(encoding);
    if (bytes.substr(0, mark.size()) == mark) bytes.remove_prefix(mark.size());
    if (encoding == Encoding::utf8 || encoding == Encoding::utf8WithMark) return wellFormedUtf8(bytes);
    return convert("UTF-8", charsetOf(encoding), bytes).value_or("");
}

std::string encodedAs(std::string_view utf8, Encoding encoding) {
    if (encoding == Encoding::gbk || encoding == Encoding::utf8 || encoding == Encoding::utf8WithMark)
        return std::string(utf8);
    return convert(charsetOf(encoding), "UTF-8", utf8).value_or("");
}

std::string_view lineEnd() { return "\n"; }

std::string gbkFromUtf8(std::string_view utf8) {
    if (auto gbk = convert("GBK", "UTF-8", utf8)) return *gbk;
    return gbkByTable(utf8);
}

std::string utf8FromGbk(std::string_view gbk) { return convert("UTF-8", "GBK", gbk).value_or(std::string(gbk)); }

}  // namespace platform
