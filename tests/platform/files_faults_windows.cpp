// The conformance table's faults on Windows: attributes, hard links and a
// file held open without sharing; the saves run in this process, with the
// folder as the working folder.
#include <windows.h>

#include <future>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

#include "files_faults.h"
#include "redirected_windows.h"
#include "wide.h"

namespace files_faults {

namespace {

// Files held open, and drive letters mapped, until the folder is cleared.
std::vector<HANDLE> held;
std::vector<std::pair<std::wstring, std::wstring>> drives;

}  // namespace

fs::path onDisk(const std::string& gbkName) { return platform::wideFromGbk(gbkName); }

std::uint64_t identity(const fs::path& path) {
    const HANDLE file = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 0;
    BY_HANDLE_FILE_INFORMATION information{};
    GetFileInformationByHandle(file, &information);
    CloseHandle(file);
    return static_cast<std::uint64_t>(information.nFileIndexHigh) << 32 | information.nFileIndexLow;
}

bool replacesThroughNewFiles() { return true; }

void handToSaver(const fs::path&) {}

bool makeReadOnly(const fs::path& file) { return SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY); }

bool setApart(const fs::path& file) { return SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_HIDDEN); }

bool isSetApart(const fs::path& file) {
    const DWORD attributes = GetFileAttributesW(file.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_HIDDEN);
}

namespace {

constexpr DWORD keptAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

}  // namespace

bool setKeptThings(const fs::path& file) { return SetFileAttributesW(file.c_str(), keptAttributes); }

std::string keptThings(const fs::path& file) {
    const DWORD attributes = GetFileAttributesW(file.c_str());
    return attributes == INVALID_FILE_ATTRIBUTES ? "" : std::to_string(attributes & keptAttributes);
}

bool makeUnreadable(const fs::path& file) {
    const HANDLE handle =
        CreateFileW(file.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    held.push_back(handle);
    return true;
}

bool refuseNewFiles(const fs::path&) { return false; }

bool makeLink(const fs::path&, const fs::path&) { return false; }

// The folder's 8.3 short name, else a drive letter mapped to it as subst
// maps one, where the file system reaches the folder through it.
std::optional<fs::path> anotherSpelling(const fs::path& folder) {
    wchar_t shortName[MAX_PATH];
    const DWORD length = GetShortPathNameW(folder.c_str(), shortName, MAX_PATH);
    if (length > 0 && length < MAX_PATH && fs::path(shortName) != folder) return fs::path(shortName);
    for (wchar_t letter = L'Q'; letter <= L'Z'; ++letter) {
        const std::wstring drive{letter, L':'};
        if (GetDriveTypeW((drive + L"\\").c_str()) != DRIVE_NO_ROOT_DIR) continue;
        if (!DefineDosDeviceW(0, drive.c_str(), folder.c_str())) return std::nullopt;
        drives.push_back({drive, folder.wstring()});
        const DWORD attributes = GetFileAttributesW((drive + L"\\").c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return std::nullopt;
        return fs::path(drive + L"\\");
    }
    return std::nullopt;
}

// Another thread stands in for the other program: Windows locks a file for
// a handle, whatever process or thread holds it.
HeldElsewhere::HeldElsewhere(const fs::path& folder, const std::string& name,
                             const std::function<Taken(const std::string&)>& take, bool asOutsider) {
    if (asOutsider) return;
    auto release = std::make_shared<std::promise<void>>();
    std::promise<bool> took;
    std::future<bool> taken = took.get_future();
    auto holder = std::make_shared<std::thread>(
        [&take, &took, path = (folder / name).string(), letGo = release->get_future()]() mutable {
            Taken taken = take(path);
            took.set_value(taken != nullptr);
            letGo.wait();
        });
    taken_ = taken.get();
    holder_ = std::shared_ptr<void>(nullptr, [release, holder](void*) {
        release->set_value();
        holder->join();
    });
}

// No file open can be replaced: a lock is taken on a replaced file only in
// a move under another's lock [ALockTakenDuringAMoveUnderTheLockWaitsForIt].
std::optional<Outcome> lockWhileAnotherActs(const fs::path&, const std::string&, const std::string&,
                                            const std::function<void()>&) {
    return std::nullopt;
}

// The other acts at the save's first flush, when its temporary file is
// written and nothing has taken the name yet.
std::optional<Outcome> saveWhileAnotherActs(const fs::path& folder, const std::string& name, const std::string& text,
                                            SaveBy how, std::optional<std::size_t> sizeLimit,
                                            const std::function<void()>& meanwhile) {
    if (sizeLimit) return std::nullopt;
    const ActsAtFirstCall flushing("FlushFileBuffers", &FlushFileBuffers, meanwhile);
    const Outcome outcome = saveInProcess(folder, name, text, how);
    if (!flushing.came()) throw std::logic_error("the save never flushed");
    return outcome;
}

void clearFaults(const fs::path& folder) {
    for (HANDLE handle : held) CloseHandle(handle);
    held.clear();
    for (const auto& [drive, target] : drives)
        DefineDosDeviceW(DDD_REMOVE_DEFINITION | DDD_EXACT_MATCH_ON_REMOVE, drive.c_str(), target.c_str());
    drives.clear();
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        SetFileAttributesW(entry.path().c_str(), FILE_ATTRIBUTE_NORMAL);
}

}  // namespace files_faults
