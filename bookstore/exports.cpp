/*
 * Replaces a whole file with the given text and turns the resulting status into console messages;
 * saving the account list uses the same power-cut notice.
 */
#include "exports.h"

#include <iostream>

#include "encodings.h"
#include "files.h"
#include "terminal.h"

bool saveExport(const char* fileName, const std::string& text) {
    const auto waiting = [fileName] {
        platform::endPromptLine();
        std::cerr << "正在等待另一程序读取'" << fileName << "'。" << std::endl;
    };
    const platform::Status saved = platform::replaceFile(fileName, platform::textFile(text), waiting);
    sayIfUnconfirmed(fileName, saved);
    if (saved) return true;
    std::cerr << "无法写入文件'" << fileName << "'（" << saved.reason << "），导出失败。" << std::endl;
    return false;
}

void sayIfUnconfirmed(const char* fileName, const platform::Status& saved) {
    // An unconfirmed save still counts as done, so this only warns; a failed one prints nothing
    // here and is left to the caller.
    if (saved.kind == platform::Status::Kind::unconfirmed)
        std::cerr << "注意：" << fileName << "已保存，但系统未能确认它在断电后仍在（" << saved.reason << "）。"
                  << std::endl;
}
