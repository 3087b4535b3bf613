// The encodings of lists on Windows, through the system's code pages: UTF-16
// is the system's own, UTF-8 code page 65001, GBK code page 936.
#include <windows.h>

#include "encodings.h"
#include "text.h"
#include "wide.h"

namespace platform {

namespace {

// Converts in two calls: the first, given no buffer, only returns the length in UTF-16 units, and
// the second fills a string of that size. The byte count is passed, so no terminating zero is
// needed or counted.
std::wstring wideFromUtf8(std::string_view utf8) {
    // The system call takes a length of zero for an error.
    if (utf8.empty()) return {};
    const int size = static_cast<int>(utf8.size());
    std::wstring wide(static_cast<size_t>(MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0)), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), static_cast<int>(wide.size()));
    return wide;
}

std::string utf8FromWide(std::wstring_view wide) {
    if (wide.empty()) return {};
    const int size = static_cast<int>(wide.size());
    std::string utf8(
        static_cast<size_t>(WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr)), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, utf8.data(), static_cast<int>(utf8.size()), nullptr, nullptr);
    return utf8;
}

// UTF-16 bytes in either order as the system's wide characters; an odd last
// byte forms none.
std::wstring wideFromUtf16(std::string_view bytes, bool bigEndian) {
    std::wstring wide;
    // Written as at + 1 < size because size() - 1 would wrap round on empty input.
    for (size_t at = 0; at + 1 < bytes.size(); at += 2) {
        const auto first = static_cast<unsigned char>(bytes[at]), second = static_cast<unsigned char>(bytes[at + 1]);
        // The bytes 4E 66 give 0x4E66 in big-endian order and 0x664E in little-endian. They are
        // unsigned so that a byte from 80 up does not spread its sign over the other half.
        wide += static_cast<wchar_t>(bigEndian ? first << 8 | second : second << 8 | first);
    }
    if (bytes.size() % 2) wide += L'?';
    return wide;
}

// A surrogate without its other half forms no character: "?", as anything
// else that forms none.
std::wstring withoutLoneSurrogates(std::wstring wide) {
    for (size_t at = 0; at < wide.size(); ++at) {
        if (IS_HIGH_SURROGATE(wide[at]) && at + 1 < wide.size() && IS_LOW_SURROGATE(wide[at + 1]))
            ++at;
        else if (IS_HIGH_SURROGATE(wide[at]) || IS_LOW_SURROGATE(wide[at]))
            wide[at] = L'?';
    }
    return wide;
}

std::string utf16FromWide(std::wstring_view wide, bool bigEndian) {
    std::string bytes;
    for (wchar_t unit : wide) {
        const char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
        bytes += bigEndian ? high : low;
        bytes += bigEndian ? low : high;
    }
    return bytes;
}

}  // namespace

// GBK bytes come back unconverted; the other encodings give UTF-8 without their leading mark.
std::string asUtf8(std::string_view bytes, Encoding encoding) {
    if (encoding == Encoding::gbk) return std::string(bytes);
    if (encoding == Encoding::utf8 || encoding == Encoding::utf8WithMark) {
        if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
        return wellFormedUtf8(bytes);
    }
    std::wstring wide = wideFromUtf16(bytes, encoding == Encoding::utf16be);
    // Tested after the byte order is applied, so one comparison serves both: FF FE read as
    // little-endian and FE FF as big-endian are each FEFF.
    if (!wide.empty() && wide[0] == L'\xFEFF') wide.erase(0, 1);
    // Lone surrogates go first, since the conversion would make each U+FFFD instead of "?".
    return utf8FromWide(withoutLoneSurrogates(wide));
}

// No mark is added for any encoding, and GBK text passes through unchanged, as in asUtf8.
std::string encodedAs(std::string_view utf8, Encoding encoding) {
    if (encoding != Encoding::utf16le && encoding != Encoding::utf16be) return std::string(utf8);
    return utf16FromWide(wideFromUtf8(utf8), encoding == Encoding::utf16be);
}

std::string_view lineEnd() { return "\r\n"; }

// UTF-16 is the step between the two charsets, here and in utf8FromGbk.
std::string gbkFromUtf8(std::string_view utf8) { return gbkFromWide(wideFromUtf8(utf8)); }

std::string utf8FromGbk(std::string_view gbk) { return utf8FromWide(wideFromGbk(std::string(gbk))); }

}  // namespace platform
