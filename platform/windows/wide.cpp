// GBK (code page 936) and UTF-16, through the system's own conversions.
#include "wide.h"

#include <windows.h>

namespace platform {

std::wstring wideFromGbk(const std::string& gbk) {
    // Both API calls reject a length of zero, so empty text is answered before them.
    if (gbk.empty()) return {};
    const int size = static_cast<int>(gbk.size());
    // With no output buffer the first call only counts UTF-16 units. The explicit length means no
    // terminator is counted or added.
    std::wstring wide(static_cast<size_t>(MultiByteToWideChar(936, 0, gbk.data(), size, nullptr, 0)), L'\0');
    MultiByteToWideChar(936, 0, gbk.data(), size, wide.data(), static_cast<int>(wide.size()));
    return wide;
}

// A character beyond the basic plane takes two UTF-16 units, which code page
// 936 would turn into two "?": it is one character, so one "?".
std::string gbkFromWide(std::wstring wide) {
    for (size_t at = 0; at + 1 < wide.size(); ++at)
        if (IS_HIGH_SURROGATE(wide[at]) && IS_LOW_SURROGATE(wide[at + 1])) wide.replace(at, 2, 1, L'?');
    if (wide.empty()) return {};
    const int size = static_cast<int>(wide.size());
    std::string gbk(static_cast<size_t>(WideCharToMultiByte(936, 0, wide.data(), size, nullptr, 0, "?", nullptr)),
                    '\0');
    WideCharToMultiByte(936, 0, wide.data(), size, gbk.data(), static_cast<int>(gbk.size()), "?", nullptr);
    return gbk;
}

}  // namespace platform
