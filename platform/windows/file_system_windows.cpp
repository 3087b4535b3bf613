// The file calls on Windows: each one call of the system's, through the
// wide-character names, so that 书籍.txt is named as such under any code
// page; its error in the system's words.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "file_system.h"
#include "wide.h"

namespace platform {

namespace {

// Opened so as not to stand in anyone else's way.
constexpr DWORD shareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
constexpr LONG deletePending = static_cast<LONG>(0xC0000056);  // STATUS_DELETE_PENDING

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

// The last call's own status behind its error: a file being removed that
// others still hold shows only there.
bool removalPending() {
    using LastStatus = LONG(WINAPI*)();
    static const auto lastStatus = reinterpret_cast<LastStatus>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "RtlGetLastNtStatus")));
    return lastStatus && lastStatus() == deletePending;
}

Status statusOf(DWORD error) {
    switch (error) {
    case ERROR_SUCCESS: return {};
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: return {Status::Kind::missing, ""};
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return {Status::Kind::exists, systemReason(error)};
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: return {Status::Kind::busy, systemReason(error)};
    default: return {Status::Kind::failed, systemReason(error)};
    }
}

// The last call's error as a status: a file another program holds, or one
// being removed, is busy (it is let go in a moment).
Status lastStatus() {
    const DWORD error = GetLastError();
    if (error == ERROR_ACCESS_DENIED && removalPending()) return {Status::Kind::busy, systemReason(error)};
    return statusOf(error);
}

Status doneOr(bool done) { return done ? Status{} : lastStatus(); }

HANDLE handleOf(Handle file) { return reinterpret_cast<HANDLE>(file); }

Found foundOf(HANDLE file) {
    BY_HANDLE_FILE_INFORMATION information{};
    Found found;
    if (!GetFileInformationByHandle(file, &information)) {
        found.status = lastStatus();
        return found;
    }
    found.kind = information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY ? Found::Kind::folder : Found::Kind::regular;
    found.volume = information.dwVolumeSerialNumber;
    found.file = static_cast<std::uint64_t>(information.nFileIndexHigh) << 32 | information.nFileIndexLow;
    found.links = information.nNumberOfLinks;
    found.size = static_cast<std::uint64_t>(information.nFileSizeHigh) << 32 | information.nFileSizeLow;
    return found;
}

// One byte far beyond the end of any list: a lock there stands in the way
// of no read and no write, only of another such lock.
OVERLAPPED farByte() {
    OVERLAPPED at{};
    at.OffsetHigh = 0x40000000;
    return at;
}

// The attributes a file that takes another's place keeps of it.
constexpr DWORD keptAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                                 FILE_ATTRIBUTE_NOT_CONTENT_INDEXED | FILE_ATTRIBUTE_OFFLINE;

// The DACL of from given to to exactly: its entries, the inherited ones
// among them, and protected or not as it is there.
bool copyDacl(HANDLE from, HANDLE to) {
    DWORD size = 0;
    GetKernelObjectSecurity(from, DACL_SECURITY_INFORMATION, nullptr, 0, &size);
    std::vector<char> descriptor(size);
    return size && GetKernelObjectSecurity(from, DACL_SECURITY_INFORMATION, descriptor.data(), size, &size) &&
           SetKernelObjectSecurity(to, DACL_SECURITY_INFORMATION, descriptor.data());
}

class WindowsFileSystem : public FileSystem {
public:
    // A folder is refused as the open for output refuses it; so is a
    // read-only file, which an administrator (or Wine's root) could open.
    Opened open(const std::string& path, Access access, bool) override {
        const std::wstring name = wideFromGbk(path);
        const DWORD attributes = GetFileAttributesW(name.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
            return {noHandle, statusOf(ERROR_ACCESS_DENIED)};
        const bool writing = access != Access::read,
                   creating = access == Access::create || access == Access::createPrivate;
        if (writing && !creating && attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
            return {noHandle, statusOf(ERROR_ACCESS_DENIED)};
        const DWORD rights = writing ? GENERIC_WRITE | (creating ? WRITE_DAC | DELETE : 0) : GENERIC_READ;
        const DWORD disposition = creating ? CREATE_NEW : access == Access::write ? OPEN_ALWAYS : OPEN_EXISTING;
        const DWORD flags = access == Access::createPrivate ? FILE_ATTRIBUTE_HIDDEN : FILE_ATTRIBUTE_NORMAL;
        const HANDLE file = CreateFileW(name.c_str(), rights, shareAll, nullptr, disposition, flags, nullptr);
        if (file != INVALID_HANDLE_VALUE) return {reinterpret_cast<Handle>(file), {}};
        const DWORD error = GetLastError();
        Status status = lastStatus();
        // A folder that takes no new file, a name too long for it: a new file has no place here.
        if (creating && status.kind == Status::Kind::failed &&
            (error == ERROR_ACCESS_DENIED || error == ERROR_FILENAME_EXCED_RANGE))
            status.kind = Status::Kind::refused;
        // Where a file is to be made, nothing there means a folder on the way is missing.
        if (status.kind == Status::Kind::missing && writing && access != Access::change)
            status = {Status::Kind::failed, systemReason(error)};
        return {noHandle, status};
    }

    Status read(Handle file, std::string& bytes, std::size_t most, Time) override {
        if (most == 0) return {};
        std::string piece(std::min(most, std::size_t{1} << 16), '\0');
        DWORD got = 0;
        if (!ReadFile(handleOf(file), piece.data(), static_cast<DWORD>(piece.size()), &got, nullptr))
            return lastStatus();
        if (got == 0) return {Status::Kind::missing, ""};
        bytes.append(piece, 0, got);
        return {};
    }

    Status write(Handle file, std::uint64_t at, std::string_view bytes) override {
        for (std::size_t written = 0; written < bytes.size();) {
            OVERLAPPED from{};
            from.Offset = static_cast<DWORD>(at + written);
            from.OffsetHigh = static_cast<DWORD>((at + written) >> 32);
            DWORD now = 0;
            if (!WriteFile(handleOf(file), bytes.data() + written, static_cast<DWORD>(bytes.size() - written), &now,
                           &from))
                return lastStatus();
            if (now == 0) return statusOf(ERROR_DISK_FULL);
            written += now;
        }
        return {};
    }

    Status resize(Handle file, std::uint64_t size) override {
        FILE_END_OF_FILE_INFO end{};
        end.EndOfFile.QuadPart = static_cast<LONGLONG>(size);
        return doneOr(SetFileInformationByHandle(handleOf(file), FileEndOfFileInfo, &end, sizeof end));
    }

    // No space is set aside: what reserves it here can move the end of the
    // file, and a failed write in place has its old bytes put back anyway.
    Status reserve(Handle, std::uint64_t) override { return {Status::Kind::refused, ""}; }

    Status sync(Handle file) override { return doneOr(FlushFileBuffers(handleOf(file))); }
    Status close(Handle file) override { return doneOr(CloseHandle(handleOf(file))); }
    Found look(Handle file) override { return foundOf(handleOf(file)); }

    Found look(const std::string& path, bool) override {
        const HANDLE file = CreateFileW(wideFromGbk(path).c_str(), FILE_READ_ATTRIBUTES, shareAll, nullptr,
                                        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            Found none;
            none.status = lastStatus();
            return none;
        }
        const Found found = foundOf(file);
        CloseHandle(file);
        return found;
    }

    std::vector<std::string> names(const std::string& folder) override {
        std::vector<std::string> all;
        WIN32_FIND_DATAW entry;
        const HANDLE listing = FindFirstFileW((wideFromGbk(folder.empty() ? "." : folder) + L"\\*").c_str(), &entry);
        if (listing == INVALID_HANDLE_VALUE) return all;
        do {
            const std::wstring name = entry.cFileName;
            if (name != L"." && name != L"..") all.push_back(gbkFromWide(name));
        } while (FindNextFileW(listing, &entry));
        FindClose(listing);
        return all;
    }

    // Written through, so that the new name lasts once it is given. A file
    // another program holds without letting it be replaced is busy; another
    // volume, or a folder that will not, refuses.
    Status rename(const std::string& from, const std::string& to) override {
        if (MoveFileExW(wideFromGbk(from).c_str(), wideFromGbk(to).c_str(),
                        MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            return {};
        const DWORD error = GetLastError();
        Status status = lastStatus();
        if (error == ERROR_ACCESS_DENIED || error == ERROR_NOT_SAME_DEVICE) status.kind = Status::Kind::refused;
        return status;
    }

    Status link(const std::string& from, const std::string& to) override {
        if (CreateHardLinkW(wideFromGbk(to).c_str(), wideFromGbk(from).c_str(), nullptr)) return {};
        Status status = lastStatus();
        if (status.kind == Status::Kind::failed) status.kind = Status::Kind::refused;  // FAT has no second names
        return status;
    }

    Status remove(const std::string& path) override { return doneOr(DeleteFileW(wideFromGbk(path).c_str())); }

    // The attributes (a read-only file is refused before) and the DACL.
    Status keep(Handle from, Handle to) override {
        BY_HANDLE_FILE_INFORMATION old{};
        if (!GetFileInformationByHandle(handleOf(from), &old)) return lastStatus();
        FILE_BASIC_INFO basic{};
        basic.FileAttributes =
            (old.dwFileAttributes & keptAttributes) ? old.dwFileAttributes & keptAttributes : FILE_ATTRIBUTE_NORMAL;
        if (!SetFileInformationByHandle(handleOf(to), FileBasicInfo, &basic, sizeof basic)) return lastStatus();
        return copyDacl(handleOf(from), handleOf(to)) ? Status{} : Status{Status::Kind::refused, ""};
    }

    Status syncFolder(const std::string&) override { return {}; }  // each rename is written through

    Status lock(Handle file) override {
        OVERLAPPED at = farByte();
        if (LockFileEx(handleOf(file), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) return {};
        const DWORD error = GetLastError();
        if (error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING)
            return {Status::Kind::busy, systemReason(error)};
        return {Status::Kind::refused, systemReason(error)};
    }

    Time now() override { return std::chrono::steady_clock::now(); }
    void sleep(std::chrono::milliseconds time) override { Sleep(static_cast<DWORD>(time.count())); }
};

}  // namespace

FileSystem& platformFileSystem() {
    static WindowsFileSystem fs;
    return fs;
}

}  // namespace platform
