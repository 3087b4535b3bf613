#include "exports.h"

#include <iostream>

#include "console.h"

bool saveExport(const char* fileName, const std::string& text) {
    std::string cause;
    if (console::replaceFile(fileName, text, cause)) return true;
    std::cerr << "无法写入文件'" << fileName << "'（" << cause << "），导出失败。" << std::endl;
    return false;
}
