// What the Windows side of the platform shares between its files.
#pragma once

#include <string>

namespace platform {

// GBK (code page 936) to UTF-16 and back; a character GBK lacks becomes "?",
// one a character.
std::wstring wideFromGbk(const std::string& gbk);
std::string gbkFromWide(std::wstring wide);

}  // namespace platform
