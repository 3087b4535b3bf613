// Files on Windows. A save writes a hidden temporary file beside the target,
// flushes it to disk and moves it over the target, so that the name holds
// either the old text or the new. Names go through the wide-character API,
// so that 书籍.txt is named as such under any system code page.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cwchar>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "files.h"
#include "files_parts.h"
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

// The system's reason, in English so that it reads the same in a GBK text.
std::string systemReason(DWORD error) {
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

// A failed step, the system's reason made from error where it failed.
Status failure(DWORD error) { return {Status::Kind::failed, systemReason(error)}; }
Status doneOr(bool done) { return done ? Status{} : failure(GetLastError()); }
DWORD errorUnless(bool done) { return done ? ERROR_SUCCESS : GetLastError(); }

// Another program gave the name to a file first.
Status taken() { return {Status::Kind::exists, systemReason(ERROR_FILE_EXISTS)}; }
bool nameTaken(DWORD error) { return error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS; }

// Another program (a virus scanner, Explorer's preview) may hold the file for
// a moment: a step it blocks is tried again for about a second. The step's
// error, or ERROR_SUCCESS.
template <typename Step>
DWORD retryWhileHeld(Step step) {
    for (int tries = 1;; ++tries) {
        const DWORD error = step();
        if ((error != ERROR_SHARING_VIOLATION && error != ERROR_ACCESS_DENIED && error != ERROR_LOCK_VIOLATION) ||
            tries == 20)
            return error;
        Sleep(50);
    }
}

// A handle, closed at the end of its scope.
class Handle {
public:
    explicit Handle(HANDLE handle = INVALID_HANDLE_VALUE) : handle_(handle) {}
    ~Handle() {
        if (*this) CloseHandle(handle_);
    }
    Handle(Handle&& other) noexcept : handle_(std::exchange(other.handle_, INVALID_HANDLE_VALUE)) {}
    Handle& operator=(Handle&& other) noexcept {
        std::swap(handle_, other.handle_);
        return *this;
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;

    HANDLE get() const { return handle_; }
    HANDLE release() { return std::exchange(handle_, INVALID_HANDLE_VALUE); }
    explicit operator bool() const { return handle_ != INVALID_HANDLE_VALUE; }

private:
    HANDLE handle_;
};

// A file opened, or why not.
struct OpenedHere {
    Handle file;
    DWORD error = ERROR_SUCCESS;
};

Status writeAll(HANDLE file, const std::string& bytes) {
    DWORD written = 0;
    if (!WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr))
        return failure(GetLastError());
    return written == bytes.size() ? Status{} : failure(ERROR_DISK_FULL);
}

Status syncToDisk(HANDLE file) { return doneOr(FlushFileBuffers(file)); }

// The old file opened for writing, as the open-for-output would open it:
// refused for a read-only file, a folder or a file held without sharing.
OpenedHere openForWriting(const std::wstring& target) {
    OpenedHere opened;
    opened.error = retryWhileHeld([&] {
        opened.file = Handle(CreateFileW(target.c_str(), GENERIC_WRITE, shareAll, nullptr, OPEN_EXISTING,
                                         FILE_ATTRIBUTE_NORMAL, nullptr));
        return errorUnless(static_cast<bool>(opened.file));
    });
    return opened;
}

// A temporary file that cannot be made here (a folder that refuses new
// files, a path that would grow too long), or a target that another program
// holds without letting it be replaced: the file is written in place.
Attempt inPlaceOr(DWORD error) {
    if (error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION || error == ERROR_FILENAME_EXCED_RANGE ||
        error == ERROR_PATH_NOT_FOUND)
        return inPlaceInstead;
    return failure(error);
}

// The temporary file takes the target's name. Over an old file, ReplaceFileW
// keeps what the old file had (its DACL, owner, attributes and alternate
// streams); where it cannot, the file is moved over the old one. A new file
// (attributes INVALID_FILE_ATTRIBUTES) is moved only where nothing has taken
// the name meanwhile. The file is given its final attributes only in the
// last step before the move, so that a kill while a held target is waited
// for leaves it hidden. The move's error, or ERROR_SUCCESS.
DWORD moveOver(const std::wstring& temporary, const std::wstring& target, DWORD attributes) {
    const bool fresh = attributes == INVALID_FILE_ATTRIBUTES;
    if (!fresh &&
        ReplaceFileW(target.c_str(), temporary.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr))
        return ERROR_SUCCESS;
    const DWORD flags = MOVEFILE_WRITE_THROUGH | (fresh ? 0 : MOVEFILE_REPLACE_EXISTING);
    if (!SetFileAttributesW(temporary.c_str(), fresh ? FILE_ATTRIBUTE_NORMAL : attributes)) return GetLastError();
    if (MoveFileExW(temporary.c_str(), target.c_str(), flags)) return ERROR_SUCCESS;
    const DWORD error = GetLastError();
    SetFileAttributesW(temporary.c_str(), FILE_ATTRIBUTE_HIDDEN);
    return error;
}

// What came of a move: done, exists where the name was taken meanwhile.
Attempt moved(DWORD error) {
    if (error == ERROR_SUCCESS) return Status{};
    return nameTaken(error) ? taken() : inPlaceOr(error);
}

// Whether the name still leads to the file held: a save may have replaced it
// since it was opened.
bool stillNamed(const std::wstring& path, HANDLE held) {
    const HANDLE named = CreateFileW(path.c_str(), 0, shareAll, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (named == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION a{}, b{};
    const bool same = GetFileInformationByHandle(named, &a) && GetFileInformationByHandle(held, &b) &&
                      a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
                      a.nFileIndexLow == b.nFileIndexLow;
    CloseHandle(named);
    return same;
}

// One byte far beyond the end of any list: a lock there stands in the way
// of no read and no write, only of another such lock.
bool lockFarByte(HANDLE file) {
    OVERLAPPED at{};
    at.OffsetHigh = 0x40000000;
    return LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at);
}

// The lock on the file the name leads to, taken where nobody holds it.
HANDLE lockNamed(const std::wstring& path) {
    const HANDLE file =
        CreateFileW(path.c_str(), GENERIC_WRITE, shareAll, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return file;
    if (lockFarByte(file) && stillNamed(path, file)) return file;
    CloseHandle(file);
    return INVALID_HANDLE_VALUE;
}

// A lock another bookstore takes on the old file in the moment its holder
// lets go of it to move the new one in would be on a file about to leave the
// name, read and saved over the new one. So the move is announced by a named
// mutex for the file's path, held from before the old file is let go until
// the new one is locked; a lock taken meanwhile is let go and tried again.
std::wstring moveSignName(HANDLE file) {
    std::vector<wchar_t> path(MAX_PATH);
    for (;;) {
        const DWORD length = GetFinalPathNameByHandleW(file, path.data(), static_cast<DWORD>(path.size()),
                                                       FILE_NAME_NORMALIZED | VOLUME_NAME_NT);
        if (length == 0) return L"";
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(length + 1);
    }
    std::uint64_t hash = 14695981039346656037ull;  // FNV-1a: the same in every build of the programs
    for (const wchar_t c : path) hash = (hash ^ static_cast<std::uint16_t>(c)) * 1099511628211ull;
    wchar_t name[40];
    swprintf(name, 40, L"Local\\list-move-%016llx", static_cast<unsigned long long>(hash));
    return name;
}

// The announcement of a move of the file held, from construction to the end.
class MoveAnnounced {
public:
    explicit MoveAnnounced(HANDLE file) {
        const std::wstring name = moveSignName(file);
        sign_ = name.empty() ? nullptr : CreateMutexW(nullptr, FALSE, name.c_str());
        // Only the lock's holder moves its file: nobody else holds this for long.
        if (sign_ && WaitForSingleObject(sign_, 1000) == WAIT_TIMEOUT) {
            CloseHandle(sign_);
            sign_ = nullptr;
        }
    }
    ~MoveAnnounced() {
        if (!sign_) return;
        ReleaseMutex(sign_);
        CloseHandle(sign_);
    }
    MoveAnnounced(const MoveAnnounced&) = delete;
    MoveAnnounced& operator=(const MoveAnnounced&) = delete;

private:
    HANDLE sign_;
};

// Whether another program is moving a new file over the one held.
bool moveUnderway(HANDLE file) {
    const std::wstring name = moveSignName(file);
    const HANDLE sign = name.empty() ? nullptr : OpenMutexW(SYNCHRONIZE, FALSE, name.c_str());
    if (!sign) return false;
    const bool underway = WaitForSingleObject(sign, 0) == WAIT_TIMEOUT;
    if (!underway) ReleaseMutex(sign);
    CloseHandle(sign);
    return underway;
}

// The DACL of from given to to exactly: its entries, the inherited ones
// among them, and protected or not as it is there.
bool copyDacl(HANDLE from, HANDLE to) {
    DWORD size = 0;
    GetKernelObjectSecurity(from, DACL_SECURITY_INFORMATION, nullptr, 0, &size);
    std::vector<char> descriptor(size);
    return size && GetKernelObjectSecurity(from, DACL_SECURITY_INFORMATION, descriptor.data(), size, &size) &&
           SetKernelObjectSecurity(to, DACL_SECURITY_INFORMATION, descriptor.data());
}

// The temporary file, written and closed, takes the target's name under the
// program's lock on the target (lock, its handle; see FileLock::replace):
// the new file is opened and locked, given the old one's attributes, the old
// one let go, and the new one moved over it at once. A move refused
// meanwhile (another program opened the old file) takes the old file's lock
// back and tries again for about a second, unless another program has taken
// that lock: overtaken. lock is the lock's handle after: the new file's,
// once moved.
Attempt moveUnderLock(const std::wstring& temporary, const std::wstring& target, DWORD attributes, HANDLE& lock) {
    Handle file(CreateFileW(temporary.c_str(), GENERIC_WRITE, shareAll, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                            nullptr));
    if (!file || !lockFarByte(file.get())) return failure(GetLastError());
    if (!SetFileAttributesW(temporary.c_str(), attributes)) return failure(GetLastError());
    if (!stillNamed(target, lock)) return overtakenSave();
    const MoveAnnounced moving(lock);
    for (int tries = 1;; ++tries) {
        CloseHandle(lock);
        if (MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            lock = file.release();
            return Status{};
        }
        const DWORD error = GetLastError();
        lock = lockNamed(target);
        if (lock == INVALID_HANDLE_VALUE) return overtakenSave();
        if ((error != ERROR_SHARING_VIOLATION && error != ERROR_ACCESS_DENIED) || tries == 20) return inPlaceOr(error);
        Sleep(50);
    }
}

HANDLE handleOf(std::intptr_t file) { return reinterpret_cast<HANDLE>(file); }
std::intptr_t heldAs(HANDLE file) { return reinterpret_cast<std::intptr_t>(file); }  // INVALID_HANDLE_VALUE is noHandle

// The attributes of the file open, for the new file that takes its place.
DWORD attributesOf(HANDLE file) {
    BY_HANDLE_FILE_INFORMATION information;
    return GetFileInformationByHandle(file, &information) ? information.dwFileAttributes : FILE_ATTRIBUTE_NORMAL;
}

// A save on Windows: through the wide-character names, a temporary file
// beside the target that is flushed and then moved over it.
class WindowsSave : public SaveSteps {
public:
    explicit WindowsSave(const std::string& name) : target_(wideFromGbk(name)) {}

    std::shared_ptr<void> holdEndingSignals() override { return std::make_shared<SaveInProgress>(); }

    Status look() override {
        if (GetFileAttributesW(target_.c_str()) != INVALID_FILE_ATTRIBUTES) return {};
        const DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND ? Status{Status::Kind::missing, ""} : failure(error);
    }

    std::string takenReason() override { return systemReason(ERROR_FILE_EXISTS); }

    // Refused for a folder, as the open-for-output is. No FIFO to wait for.
    Opened openExisting(bool) override {
        const DWORD attributes = GetFileAttributesW(target_.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES) return {noHandle, failure(GetLastError())};
        if (attributes & FILE_ATTRIBUTE_DIRECTORY) return {noHandle, failure(ERROR_ACCESS_DENIED)};
        OpenedHere opened = openForWriting(target_);
        if (!opened.file) return {noHandle, failure(opened.error)};
        return {heldAs(opened.file.release()), {}};
    }

    // Opened so that it can be removed through its handle.
    Opened createExclusive() override {
        const HANDLE file = CreateFileW(target_.c_str(), GENERIC_WRITE | DELETE, shareAll, nullptr, CREATE_NEW,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) return {heldAs(file), {}};
        const DWORD error = GetLastError();
        return {noHandle, nameTaken(error) ? taken() : failure(error)};
    }

    // Through the handle, so that no file another program put under the name
    // is removed.
    void removeCreated(std::intptr_t file) override {
        FILE_DISPOSITION_INFO remove{};
        remove.DeleteFile = TRUE;
        SetFileInformationByHandle(handleOf(file), FileDispositionInfo, &remove, sizeof remove);
    }

    bool regular(std::intptr_t) override { return true; }  // a folder or a device is refused on opening

    // An administrator, or Wine's root, opens a read-only file for writing.
    Status writable(std::intptr_t file) override {
        return attributesOf(handleOf(file)) & FILE_ATTRIBUTE_READONLY ? failure(ERROR_ACCESS_DENIED) : Status{};
    }
    bool leadsTo(std::intptr_t file) override { return stillNamed(target_, handleOf(file)); }

    // A file with a second hard link would lose it.
    bool renamable(std::intptr_t file) override {
        BY_HANDLE_FILE_INFORMATION information;
        return !GetFileInformationByHandle(handleOf(file), &information) || information.nNumberOfLinks == 1;
    }

    bool takesNewNames() override { return true; }

    // Hidden by its attribute, and by a leading dot as on POSIX. It is
    // opened as the lock opens a list, so that it can become one, and may be
    // given a DACL.
    Made createTemporary(const std::string& suffix, bool) override {
        constexpr std::size_t longestName = 255;
        const std::size_t name = target_.find_last_of(L"\\/") + 1;
        temporary_ = target_.substr(0, name) + L"." + target_.substr(name, longestName - 2 - suffix.size()) + L"." +
                     wideFromGbk(suffix);
        const HANDLE file = CreateFileW(temporary_.c_str(), GENERIC_WRITE | WRITE_DAC, shareAll, nullptr, CREATE_NEW,
                                        FILE_ATTRIBUTE_HIDDEN, nullptr);
        if (file != INVALID_HANDLE_VALUE) return {heldAs(file), Status{}};
        const DWORD error = GetLastError();
        return {noHandle, nameTaken(error) ? taken() : inPlaceOr(error)};
    }

    // ReplaceFileW keeps the old file's DACL, owner, attributes and alternate
    // streams; a move under the lock keeps none, so the DACL is copied first.
    Attempt keepEverything(std::intptr_t old, std::intptr_t made, bool held) override {
        if (held && !copyDacl(handleOf(old), handleOf(made))) return inPlaceInstead;
        return Status{};
    }

    // Windows replaces no file that is open: the old file is let go first,
    // and opened again where it is to be written in place instead.
    Attempt takeName(std::intptr_t& old, bool held) override {
        const DWORD attributes = attributesOf(handleOf(old));
        if (held) {
            HANDLE lock = handleOf(old);
            const Attempt attempt = moveUnderLock(temporary_, target_, attributes, lock);
            old = heldAs(lock);
            return attempt;
        }
        CloseHandle(handleOf(std::exchange(old, noHandle)));
        const Attempt attempt = moved(retryWhileHeld([&] { return moveOver(temporary_, target_, attributes); }));
        if (attempt) return attempt;
        OpenedHere again = openForWriting(target_);
        if (!again.file) return failure(again.error);
        old = heldAs(again.file.release());
        return inPlaceInstead;
    }

    Attempt nameNew() override {
        return moved(retryWhileHeld([&] { return moveOver(temporary_, target_, INVALID_FILE_ATTRIBUTES); }));
    }

    void removeTemporary() override {
        SetFileAttributesW(temporary_.c_str(), FILE_ATTRIBUTE_HIDDEN);  // should the delete fail
        DeleteFileW(temporary_.c_str());                                // ours: made with CREATE_NEW
    }

    Status syncFolder() override { return {}; }  // each move is written through

    Status write(std::intptr_t file, const std::string& bytes) override { return writeAll(handleOf(file), bytes); }
    Status rewind(std::intptr_t file) override { return endAt(file, 0, false); }

    // The file grows to hold the new text first, so that a full disk fails
    // before an old byte is touched.
    Status reserve(std::intptr_t file, std::size_t size) override {
        LARGE_INTEGER old{};
        if (!GetFileSizeEx(handleOf(file), &old)) return failure(GetLastError());
        return old.QuadPart >= static_cast<LONGLONG>(size) ? Status{} : endAt(file, size, true);
    }

    Status cut(std::intptr_t file, std::size_t size) override { return endAt(file, size, true); }
    Status sync(std::intptr_t file) override { return syncToDisk(handleOf(file)); }
    Status close(std::intptr_t file) override { return doneOr(CloseHandle(handleOf(file))); }

private:
    // The file's position put at, and where ending, the end put there.
    static Status endAt(std::intptr_t file, std::size_t at, bool ending) {
        LARGE_INTEGER position{};
        position.QuadPart = static_cast<LONGLONG>(at);
        const HANDLE handle = handleOf(file);
        return doneOr(SetFilePointerEx(handle, position, nullptr, FILE_BEGIN) && (!ending || SetEndOfFile(handle)));
    }

    std::wstring target_, temporary_;
};

}  // namespace

std::unique_ptr<SaveSteps> platformSaveSteps(const std::string& name) { return std::make_unique<WindowsSave>(name); }

namespace {

bool notFound(DWORD error) { return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND; }

// A file read: no FIFO among them, so always ready.
class WindowsRead : public ReadSteps {
public:
    // A file in the middle of its replacement by another save is waited
    // for: a reader sees the old list or the new, never none.
    Opened open(const std::string& name) override {
        const std::wstring path = wideFromGbk(name);
        const DWORD attributes = GetFileAttributesW(path.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES) return {noHandle, missingOr(GetLastError())};
        if (attributes & FILE_ATTRIBUTE_DIRECTORY)
            return {noHandle, failure(ERROR_ACCESS_DENIED)};  // as opening it would say
        Handle file;
        const DWORD error = retryWhileHeld([&] {
            file = Handle(CreateFileW(path.c_str(), GENERIC_READ, shareAll, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
            return errorUnless(static_cast<bool>(file));
        });
        if (error != ERROR_SUCCESS) return {noHandle, missingOr(error)};
        return {heldAs(file.release()), {}};
    }

    Status ready(std::intptr_t, Deadline) override { return {}; }

    FileRead readSome(std::intptr_t file, std::size_t most) override {
        std::string bytes(std::min(most, std::size_t{1} << 16), '\0');
        DWORD got = 0;
        if (!ReadFile(handleOf(file), bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr))
            return {failure(GetLastError()), ""};
        bytes.resize(got);
        return {{}, std::move(bytes)};
    }

    void close(std::intptr_t file) override { CloseHandle(handleOf(file)); }

private:
    static Status missingOr(DWORD error) {
        return notFound(error) ? Status{Status::Kind::missing, ""} : failure(error);
    }
};

}  // namespace

ReadSteps& platformReadSteps() {
    static WindowsRead steps;
    return steps;
}

namespace {

class WindowsLockSteps : public LockSteps {
public:
    // Opened for writing, so that only those who may write the list lock it.
    Opened open(const std::string& name) override {
        const HANDLE file = CreateFileW(wideFromGbk(name).c_str(), GENERIC_WRITE, shareAll, nullptr, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) return {heldAs(file), {}};
        const DWORD error = GetLastError();
        if (error == ERROR_SHARING_VIOLATION) return {noHandle, {Status::Kind::busy, ""}};
        if (notFound(error)) return {noHandle, {Status::Kind::missing, ""}};
        return {noHandle, failure(error)};
    }
    Status take(std::intptr_t file) override {
        const HANDLE handle = handleOf(file);
        return lockFarByte(handle) && !moveUnderway(handle) ? Status{} : Status{Status::Kind::busy, ""};
    }
    bool leadsTo(const std::string& name, std::intptr_t file) override {
        return stillNamed(wideFromGbk(name), handleOf(file));
    }
    void close(std::intptr_t file) override { CloseHandle(handleOf(file)); }
};

}  // namespace

LockSteps& platformLockSteps() {
    static WindowsLockSteps steps;
    return steps;
}

}  // namespace platform
