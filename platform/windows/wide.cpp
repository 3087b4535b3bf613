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

std::string gbkFromWide(const std::wstring& wide) {
    if (wide.empty()) return {};
    const int size = static_cast<int>(wide.size());
    // Counting uses the same "?" substitute as the conversion below, so the sizes agree.
    std::string gbk(static_cast<size_t>(WideCharToMultiByte(936, 0, wide.data(), size, nullptr, 0, "?", nullptr)),
                    '\0');
    WideCharToMultiByte(936, 0, wide.data(), size, gbk.data(), static_cast<int>(gbk.size()), "?", nullptr);
    return gbk;
}

}  // namespace platform
