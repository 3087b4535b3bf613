// Files on Windows. A save writes a hidden temporary file beside the target,
// flushes it to disk and moves it over the target, so that the name holds
// either the old text or the new. Names go through the wide-character API,
// so that 书籍.txt is named as such under any system code page.
#include <windows.h>

#include <algorithm>
#include <cwchar>
#include <cwctype>
#include <random>
#include <string>

#include "files.h"
#include "wide.h"

namespace platform {

namespace {

// Ctrl-C, Ctrl-Break and closing the console end the program from another
// thread: they wait for a save in progress, and no save starts after them, so
// that no temporary file is left behind.
SRWLOCK saving = SRWLOCK_INIT;

BOOL WINAPI waitForTheSave(DWORD) {
    AcquireSRWLockExclusive(&saving);  // kept until the program has ended
    return FALSE;                      // on to the system's handler, which ends it
}

class SaveInProgress {
public:
    SaveInProgress() {
        [[maybe_unused]] static const bool watching = SetConsoleCtrlHandler(waitForTheSave, TRUE);
        AcquireSRWLockExclusive(&saving);
    }
    ~SaveInProgress() { ReleaseSRWLockExclusive(&saving); }
    SaveInProgress(const SaveInProgress&) = delete;
    SaveInProgress& operator=(const SaveInProgress&) = delete;
};

// Opened so as not to stand in anyone else's way.
constexpr DWORD shareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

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

// Another program (a virus scanner, Explorer's preview) may hold the file for
// a moment: a step it blocks is tried again for about a second.
template <typename Step>
bool retryWhileHeld(Step step) {
    for (int tries = 1;; ++tries) {
        if (step()) return true;
        const DWORD error = GetLastError();
        if ((error != ERROR_SHARING_VIOLATION && error != ERROR_ACCESS_DENIED && error != ERROR_LOCK_VIOLATION) ||
            tries == 20)
            return false;
        Sleep(50);
        SetLastError(error);
    }
}

bool writeAll(HANDLE file, const std::string& bytes) {
    DWORD written = 0;
    return WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
           written == bytes.size() && FlushFileBuffers(file);
}

// Closes file; false when what came before failed (the last error still
// telling why) or the close itself fails.
bool closeAfter(HANDLE file, bool sofar) {
    const DWORD error = GetLastError();
    const bool closed = CloseHandle(file);
    if (!sofar) SetLastError(error);
    return sofar && closed;
}

// The old file opened for writing, as the open-for-output would open it:
// refused for a read-only file, a folder or a file held without sharing.
HANDLE openForWriting(const std::wstring& target) {
    HANDLE file = INVALID_HANDLE_VALUE;
    retryWhileHeld([&] {
        file = CreateFileW(target.c_str(), GENERIC_WRITE, shareAll, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                           nullptr);
        return file != INVALID_HANDLE_VALUE;
    });
    return file;
}

// Written in place through file, opened for writing: the file first grows to
// hold the new text, so that a full disk fails before an old byte is
// touched; then the bytes from the start and the end cut. Closes file.
bool writeInPlace(HANDLE file, const std::string& bytes) {
    LARGE_INTEGER size{}, start{}, grown{};
    size.QuadPart = static_cast<LONGLONG>(bytes.size());
    const bool written = GetFileSizeEx(file, &grown) && (grown.QuadPart = std::max(grown.QuadPart, size.QuadPart)) &&
                         SetFilePointerEx(file, grown, nullptr, FILE_BEGIN) && SetEndOfFile(file) &&
                         SetFilePointerEx(file, start, nullptr, FILE_BEGIN) && writeAll(file, bytes) &&
                         SetFilePointerEx(file, size, nullptr, FILE_BEGIN) && SetEndOfFile(file);
    return closeAfter(file, written);
}

// A hidden file beside the target, under a random name no leftover can take:
// a name that is there already is never opened, only another one tried. The
// target's part is cut where the whole would pass the longest name a folder
// takes.
HANDLE createTemporary(const std::wstring& target, std::wstring& temporary) {
    constexpr size_t longestName = 255, suffix = 13;  // ".NNNNNNNN.tmp"
    const size_t name = target.find_last_of(L"\\/") + 1;
    const std::wstring stem = target.substr(0, name + std::min(target.size() - name, longestName - suffix));
    std::random_device seed;
    std::mt19937 random(seed() ^ GetCurrentProcessId() ^ GetTickCount());
    for (int tries = 0; tries < 100; ++tries) {
        wchar_t number[9];
        swprintf(number, 9, L"%08u", static_cast<unsigned>(random() % 100000000u));
        temporary = stem + L"." + number + L".tmp";
        const HANDLE file =
            CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_HIDDEN, nullptr);
        if (file != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS) return file;
    }
    return INVALID_HANDLE_VALUE;
}

// What came of an attempt to save through a temporary file: done, failed
// (the last error telling why), or to be written in place instead.
enum class Attempt { done, failed, writeInPlace };

// A temporary file that cannot be made here (a folder that refuses new files,
// a path that would grow too long), or a target that another program holds
// without letting it be replaced.
bool inPlaceInstead(DWORD error) {
    return error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION || error == ERROR_FILENAME_EXCED_RANGE ||
           error == ERROR_PATH_NOT_FOUND;
}

// The temporary file gets its final attributes through its own handle before
// it takes the name, so that the name never shows it hidden.
bool giveAttributes(HANDLE file, DWORD attributes) {
    FILE_BASIC_INFO information{};  // times of 0: left as they are
    information.FileAttributes = attributes;
    return SetFileInformationByHandle(file, FileBasicInfo, &information, sizeof information);
}

// Written to a temporary file, flushed, given the old file's attributes (or,
// for a new file, none) and moved over the target, written through to disk.
// Only a new file (exclusive) is never moved over anything.
Attempt replaceThroughTemporary(const std::wstring& target, const std::string& bytes, DWORD attributes,
                                bool exclusive) {
    std::wstring temporary;
    const HANDLE file = createTemporary(target, temporary);
    if (file == INVALID_HANDLE_VALUE) return inPlaceInstead(GetLastError()) ? Attempt::writeInPlace : Attempt::failed;
    const DWORD flags = MOVEFILE_WRITE_THROUGH | (exclusive ? 0 : MOVEFILE_REPLACE_EXISTING);
    const bool moved = closeAfter(file, writeAll(file, bytes) && giveAttributes(file, attributes)) &&
                       retryWhileHeld([&] { return MoveFileExW(temporary.c_str(), target.c_str(), flags); });
    if (moved) return Attempt::done;
    const DWORD error = GetLastError();
    DeleteFileW(temporary.c_str());  // ours: made with CREATE_NEW above
    SetLastError(error);
    return !exclusive && inPlaceInstead(error) ? Attempt::writeInPlace : Attempt::failed;
}

// A file that is not there yet, where no temporary file can be made.
bool createInPlace(const std::wstring& target, const std::string& bytes) {
    const HANDLE file =
        CreateFileW(target.c_str(), GENERIC_WRITE, shareAll, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    return file != INVALID_HANDLE_VALUE && writeInPlace(file, bytes);
}

bool saveNew(const std::wstring& target, const std::string& bytes, bool exclusive) {
    const Attempt attempt = replaceThroughTemporary(target, bytes, FILE_ATTRIBUTE_NORMAL, exclusive);
    return attempt == Attempt::writeInPlace ? createInPlace(target, bytes) : attempt == Attempt::done;
}

bool save(const std::wstring& target, const std::string& bytes, bool exclusive) {
    const DWORD attributes = GetFileAttributesW(target.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return GetLastError() == ERROR_FILE_NOT_FOUND && saveNew(target, bytes, exclusive);
    if (exclusive) {
        SetLastError(ERROR_FILE_EXISTS);
        return false;
    }
    if (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    HANDLE file = openForWriting(target);
    if (file == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION information;
    if (GetFileInformationByHandle(file, &information) && information.nNumberOfLinks > 1)
        return writeInPlace(file, bytes);
    CloseHandle(file);
    const Attempt attempt = replaceThroughTemporary(target, bytes, attributes, false);
    if (attempt != Attempt::writeInPlace) return attempt == Attempt::done;
    file = openForWriting(target);
    return file != INVALID_HANDLE_VALUE && writeInPlace(file, bytes);
}

bool saveOrSayWhy(const std::string& name, const std::string& text, std::string& cause, bool exclusive) {
    SaveInProgress saving;
    if (save(wideFromGbk(name), withCrLf(text), exclusive)) return true;
    cause = reason(GetLastError());
    return false;
}

}  // namespace

bool replaceFile(const std::string& name, const std::string& text, std::string& cause) {
    return saveOrSayWhy(name, text, cause, false);
}

bool createFile(const std::string& name, const std::string& text, std::string& cause) {
    return saveOrSayWhy(name, text, cause, true);
}

FileState fileState(const std::string& name) {
    const std::wstring path = wideFromGbk(name);
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? FileState::missing
                                                                              : FileState::unreadable;
    }
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return FileState::unreadable;
    const HANDLE file =
        CreateFileW(path.c_str(), GENERIC_READ, shareAll, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return FileState::unreadable;
    CloseHandle(file);
    return FileState::readable;
}

// The folder's full path names the mutex (a backslash may not be part of a
// mutex's name); the file system ignores case, and so does the name.
FileLock::FileLock(const std::string& name) {
    const std::wstring path = wideFromGbk(name);
    std::wstring full(MAX_PATH, L'\0');
    wchar_t* file = nullptr;
    const DWORD length = GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), &file);
    full.resize(file ? static_cast<size_t>(file - full.data()) : std::min<size_t>(length, full.size()));
    std::wstring mutexName = L"Local\\moxiang-files-";
    for (wchar_t c : full) mutexName += c == L'\\' ? L'/' : static_cast<wchar_t>(towlower(c));
    const HANDLE mutex = CreateMutexW(nullptr, FALSE, mutexName.c_str());
    if (mutex) WaitForSingleObject(mutex, INFINITE);  // abandoned by an ended program: ours now
    handle_ = reinterpret_cast<std::intptr_t>(mutex);
}

FileLock::~FileLock() {
    const HANDLE mutex = reinterpret_cast<HANDLE>(handle_);
    if (!mutex) return;
    ReleaseMutex(mutex);
    CloseHandle(mutex);
}

}  // namespace platform
