#include "exports.h"

#include <iostream>

#include "files.h"

bool saveExport(const char* fileName, const std::string& text) {
    const platform::Status saved = platform::replaceFile(fileName, platform::textFile(text));
    if (saved) return true;
    std::cerr << "无法写入文件'" << fileName << "'（" << saved.reason << "），导出失败。" << std::endl;
    return false;
}
