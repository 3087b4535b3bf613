// Whole-file replacement on Windows: a temporary file beside the target,
// written, flushed to disk and moved over it, so that the name always holds
// either the old file or the new one. Names go through the wide-character
// API, so that 书籍.txt is named as such under any system code page.
#include <windows.h>

#include <string>

#include "console.h"
#include "wide.h"

namespace console {

namespace {

// A Windows text file: every line ends in CR LF.
std::string withCrLf(const std::string& text) {
    std::string file;
    file.reserve(text.size() + text.size() / 16);
    for (char c : text) {
        if (c == '\n') file += '\r';
        file += c;
    }
    return file;
}

// The system's reason, in English so that it reads the same in a GBK text.
std::string reason(DWORD error) {
    wchar_t* text = nullptr;
    const DWORD flags = FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
    DWORD length = FormatMessageW(flags, nullptr, error, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US),
                                  reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    if (length == 0) length = FormatMessageW(flags, nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring message = length ? std::wstring(text, length) : L"error " + std::to_wstring(error);
    LocalFree(text);
    while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' || message.back() == L'.'))
        message.pop_back();
    return gbkFromWide(message);
}

bool writeTemporary(const std::wstring& temporary, const std::string& bytes) {
    const HANDLE file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    bool done = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                written == bytes.size() && FlushFileBuffers(file);
    const DWORD error = GetLastError();
    done = CloseHandle(file) && done;
    if (!done) SetLastError(error);
    return done;
}

}  // namespace

bool replaceFile(const std::string& name, const std::string& text, std::string& cause) {
    const std::wstring target = wideFromGbk(name);
    const std::wstring temporary = target + L"." + std::to_wstring(GetCurrentProcessId()) + L".tmp";
    if (writeTemporary(temporary, withCrLf(text)) &&
        MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return true;
    }
    const DWORD error = GetLastError();
    DeleteFileW(temporary.c_str());
    cause = reason(error);
    return false;
}

}  // namespace console
