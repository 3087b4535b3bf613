#include "exports.h"

#include <iostream>

#include "files.h"

bool saveExport(const char* fileName, const std::string& text) {
    std::string cause;
    if (platform::replaceFile(fileName, text, cause)) return true;
    std::cerr << "无法写入文件'" << fileName << "'（" << cause << "），导出失败。" << std::endl;
    return false;
}
