#include "text.h"

#include "encodings.h"

#include <algorithm>

namespace platform {

namespace {

bool isContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

size_t utf8Length(std::string_view bytes) {
    const auto lead = static_cast<unsigned char>(bytes[0]);
    const size_t length = lead >= 0xF5 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 1;
    if (length > bytes.size()) return 1;
    for (size_t i = 1; i < length; ++i)
        if (!isContinuation(static_cast<unsigned char>(bytes[i]))) return 1;
    return length;
}

size_t gbkLength(std::string_view bytes) {
    if (bytes.size() < 2) return 1;
    const auto lead = static_cast<unsigned char>(bytes[0]), trail = static_cast<unsigned char>(bytes[1]);
    const bool pair = lead >= 0x81 && lead <= 0xFE && trail >= 0x40 && trail <= 0xFE && trail != 0x7F;
    return pair ? 2 : 1;
}

}  // namespace

namespace {

// Whether bytes are UTF-8 as RFC 3629 has it: no overlong forms, no
// surrogates, nothing past U+10FFFF.
bool validUtf8(std::string_view bytes) {
    for (size_t at = 0; at < bytes.size();) {
        const auto lead = static_cast<unsigned char>(bytes[at]);
        const size_t length = utf8Length(bytes.substr(at));
        if (lead >= 0x80 && length == 1) return false;
        if (length >= 3) {
            const auto second = static_cast<unsigned char>(bytes[at + 1]);
            if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second >= 0xA0) ||
                (lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second >= 0x90))
                return false;
        }
        at += length;
    }
    return true;
}

bool startsWith(std::string_view bytes, std::string_view mark) { return bytes.substr(0, mark.size()) == mark; }

}  // namespace

Encoding encodingOf(std::string_view bytes) {
    if (startsWith(bytes, "\xEF\xBB\xBF")) return Encoding::utf8WithMark;
    if (startsWith(bytes, "\xFF\xFE")) return Encoding::utf16le;
    if (startsWith(bytes, "\xFE\xFF")) return Encoding::utf16be;
    const bool ascii =
        std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    return !ascii && validUtf8(bytes) ? Encoding::utf8 : Encoding::gbk;
}

size_t characterLength(std::string_view bytes, Charset charset) {
    if (bytes.empty()) return 0;
    return charset == Charset::utf8 ? utf8Length(bytes) : gbkLength(bytes);
}

}  // namespace platform
