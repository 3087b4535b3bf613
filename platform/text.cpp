/*
 * Tells a file's encoding from its bytes, cuts such a file into words and line ends, puts it
 * together again, and measures characters in UTF-8 and GBK. encodingOf comes first, since the
 * other functions take its answer as given. wordsOf and lineEndsOf then read the same bytes
 * without converting them, and fileOfLines takes what both found, so words nobody changed keep
 * their exact bytes. Conversion happens word by word in gbkFrom and encodedFromGbk, with UTF-8 as
 * the step between. Nothing here keeps state between calls.
 */
#include "text.h"

#include "encodings.h"

#include <algorithm>
#include <string>

namespace platform {

namespace {

bool isContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// bytes must not be empty. A lead whose character is cut short or broken counts as one byte, so E4
// BD A0 gives 3 but E4 BD alone gives 1; the result is never 0, and loops stepping by it always
// advance.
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

// The length of the UTF-8 character at the start of bytes as RFC 3629 has
// it (no overlong forms, no surrogates, nothing past U+10FFFF); 0 for bytes
// that start none.
size_t validLength(std::string_view bytes) {
    const auto lead = static_cast<unsigned char>(bytes[0]);
    const size_t length = utf8Length(bytes);
    // utf8Length gives 1 both for ASCII and for bytes that start nothing; the high bit tells them
    // apart.
    if (lead >= 0x80 && length == 1) return 0;
    if (length >= 3) {
        const auto second = static_cast<unsigned char>(bytes[1]);
        // The second byte decides what the lead cannot: E0 80 would be overlong, ED A0 starts a
        // surrogate, F4 90 lies past U+10FFFF. Two-byte overlong forms are already out, as
        // utf8Length takes no lead below C2.
        if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second >= 0xA0) || (lead == 0xF0 && second < 0x90) ||
            (lead == 0xF4 && second >= 0x90))
            return 0;
    }
    return length;
}

bool validUtf8(std::string_view bytes) {
    for (size_t at = 0, length; at < bytes.size(); at += length)
        if ((length = validLength(bytes.substr(at))) == 0) return false;
    return true;
}

// Whether every byte beyond ASCII is part of a GBK pair.
bool validGbk(std::string_view bytes) {
    for (size_t at = 0, length; at < bytes.size(); at += length) {
        length = gbkLength(bytes.substr(at));
        if (length == 1 && static_cast<unsigned char>(bytes[at]) >= 0x80) return false;
    }
    return true;
}

// Whether valid UTF-8 reads mostly as characters of two bytes (U+0080 to
// U+07FF): Chinese takes three, while GBK Chinese that happens to be valid
// UTF-8 reads as two-byte characters.
bool mostlyTwoByteCharacters(std::string_view utf8) {
    int twoBytes = 0, longer = 0;
    for (size_t at = 0, length; at < utf8.size(); at += length) {
        length = utf8Length(utf8.substr(at));
        twoBytes += length == 2;
        longer += length > 2;
    }
    // ASCII counts for neither side, and a tie is not "mostly".
    return twoBytes > longer;
}

bool startsWith(std::string_view bytes, std::string_view mark) { return bytes.substr(0, mark.size()) == mark; }

bool isBlank(unsigned unit) { return unit == ' ' || (unit >= '\t' && unit <= '\r'); }

bool isUtf16(Encoding encoding) { return encoding == Encoding::utf16le || encoding == Encoding::utf16be; }

size_t unitSize(Encoding encoding) { return isUtf16(encoding) ? 2 : 1; }

// The text after its mark, whole units only; what is cut off goes to odd.
std::string_view body(std::string_view bytes, Encoding encoding, std::string_view* odd = nullptr) {
    const std::string_view mark = markOf(encoding);
    if (startsWith(bytes, mark)) bytes.remove_prefix(mark.size());
    // Seven bytes of UTF-16 after the mark leave one here; with one-byte units this is always
    // empty.
    const std::string_view rest = bytes.substr(bytes.size() - bytes.size() % unitSize(encoding));
    if (odd) *odd = rest;
    bytes.remove_suffix(rest.size());
    return bytes;
}

// The unit (a byte, or a UTF-16 unit) at text[at].
unsigned unitAt(std::string_view text, size_t at, Encoding encoding) {
    const unsigned first = static_cast<unsigned char>(text[at]);
    if (!isUtf16(encoding)) return first;
    // For UTF-16 at must be even and a whole unit must follow, which holds for text that body has
    // trimmed.
    const unsigned second = static_cast<unsigned char>(text[at + 1]);
    return encoding == Encoding::utf16be ? first << 8 | second : second << 8 | first;
}

}  // namespace

std::string_view markOf(Encoding encoding) {
    switch (encoding) {
    case Encoding::utf8WithMark: return "\xEF\xBB\xBF";
    case Encoding::utf16le: return "\xFF\xFE";
    case Encoding::utf16be: return "\xFE\xFF";
    case Encoding::gbk:
    case Encoding::utf8: break;
    }
    return "";
}

std::string inEncoding(std::string_view utf8, Encoding encoding) {
    return std::string(markOf(encoding)) + encodedAs(utf8, encoding);
}

std::string textFile(std::string_view text, Encoding encoding) {
    std::string lines;
    lines.reserve(text.size());
    for (char c : text) {
        // Line ends are replaced before the encoding, so that in UTF-16 they become whole units
        // like the rest.
        if (c == '\n')
            lines += lineEnd();
        else
            lines += c;
    }
    return inEncoding(lines, encoding);
}

std::vector<std::string> wordsOf(std::string_view bytes, Encoding encoding, size_t most) {
    std::string_view odd;
    bytes = body(bytes, encoding, &odd);
    const size_t unit = unitSize(encoding);
    // Whole units are compared, so U+0A0A in UTF-16 is no line feed; in GBK a trail byte is at
    // least 0x40 and never looks blank.
    const auto blankAt = [&](size_t at) { return isBlank(unitAt(bytes, at, encoding)); };
    std::vector<std::string> words;
    size_t at = 0;
    for (;;) {
        while (at < bytes.size() && blankAt(at)) at += unit;
        if (at == bytes.size() || words.size() == most) break;
        const size_t start = at;
        while (at < bytes.size() && !blankAt(at)) at += unit;
        words.emplace_back(bytes.substr(start, at - start));
    }
    // The cut-off byte joins the last word, even across blanks, but only when the scan reached the
    // end; stopped by most with text left, it is dropped. fileOfLines splits it off again.
    if (!odd.empty() && at == bytes.size()) {
        if (words.empty()) words.emplace_back();
        words.back() += odd;
    }
    return words;
}

LineEnds lineEndsOf(std::string_view bytes, Encoding encoding) {
    bytes = body(bytes, encoding);
    const size_t unit = unitSize(encoding);
    LineEnds ends;
    // Must come before the last unit is read: bytes.size() - unit would wrap around.
    if (bytes.empty()) return ends;
    ends.afterLast = unitAt(bytes, bytes.size() - unit, encoding) == '\n';
    for (size_t at = 0; at < bytes.size(); at += unit) {
        if (unitAt(bytes, at, encoding) != '\n') continue;
        // The first line feed decides for the whole file; at >= unit keeps the look back inside
        // the text.
        ends.end = at >= unit && unitAt(bytes, at - unit, encoding) == '\r' ? "\r\n" : "\n";
        return ends;
    }
    return ends;
}

std::string fileOfLines(const std::vector<std::string>& words, Encoding encoding, const LineEnds& ends) {
    const size_t unit = unitSize(encoding);
    const std::string end = encodedAs(ends.end, encoding);
    std::string file(markOf(encoding)), odd;
    for (size_t at = 0; at < words.size(); ++at) {
        const std::string& word = words[at];
        const size_t whole = word.size() - word.size() % unit;
        file += word.substr(0, whole) + (at + 1 < words.size() || ends.afterLast ? end : "");
        // Odd bytes wait until the very end, since one in the middle would shift every UTF-16 unit
        // after it.
        odd += word.substr(whole);
    }
    return file + odd;
}

std::string gbkFrom(std::string_view word, Encoding encoding) {
    return encoding == Encoding::gbk ? std::string(word) : gbkFromUtf8(asUtf8(word, encoding));
}

std::string encodedFromGbk(std::string_view gbk, Encoding encoding) {
    return encoding == Encoding::gbk ? std::string(gbk) : encodedAs(utf8FromGbk(gbk), encoding);
}

Encoding encodingOf(std::string_view bytes) {
    for (const Encoding marked : {Encoding::utf8WithMark, Encoding::utf16le, Encoding::utf16be})
        if (startsWith(bytes, markOf(marked))) return marked;
    const bool ascii =
        std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    const bool gbkChinese = validGbk(bytes) && mostlyTwoByteCharacters(bytes);
    // D2 BB is valid as both, one two-byte character in UTF-8, and goes to GBK; E4 BD A0 E5 A5 BD
    // also pairs up as GBK but reads as two three-byte characters, so it is UTF-8. Pure ASCII and
    // empty input give GBK.
    return !ascii && validUtf8(bytes) && !gbkChinese ? Encoding::utf8 : Encoding::gbk;
}

std::string wellFormedUtf8(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size());
    for (size_t at = 0; at < bytes.size();) {
        const size_t length = validLength(bytes.substr(at));
        text += length ? bytes.substr(at, length) : "?";
        at += length ? length : 1;
    }
    return text;
}

size_t characterLength(std::string_view bytes, Charset charset) {
    // Both length functions expect at least one byte; 0 comes back only here.
    if (bytes.empty()) return 0;
    return charset == Charset::utf8 ? utf8Length(bytes) : gbkLength(bytes);
}

}  // namespace platform
