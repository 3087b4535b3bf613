// What the policy's sources share: names and places, a file held open, the
// lock on a list, and the save with or without it.
#pragma once

#include <functional>
#include <string>
#include <utility>

#include "file_system.h"

namespace platform {

// "dir/" of "dir/name" ("" for "name"), and "name"; the longest start of a
// name, whole GBK characters, of at most size bytes.
std::string folderOf(const std::string& path);
std::string baseOf(const std::string& path);
std::string cut(const std::string& name, std::size_t size);

// A step's failure with what the step was doing before the system's words.
Status during(const char* step, Status status);

// Whether the folder of the file at place lets no name go (append-only,
// immutable): a file made there would stay for good.
bool folderKeepsNames(FileSystem& fs, const std::string& place);

// first, or, where another program holds the file for a moment (Windows),
// name opened again as access says, within about a second.
Opened retriedWhileHeld(FileSystem& fs, const std::string& name, Access access, Opened first);

// The path of the file a name leads to, its links followed: where a file of a
// save's own takes its place, or is made where there is none.
Status placeOf(FileSystem& fs, const std::string& name, std::string& place);

// A file open, closed at the end of its scope.
class Open {
public:
    explicit Open(FileSystem& fs, Handle file = noHandle) : fs_(fs), file_(file) {}
    ~Open() { reset(); }
    Open(const Open&) = delete;
    Open& operator=(const Open&) = delete;

    Handle get() const { return file_; }
    explicit operator bool() const { return file_ != noHandle; }
    void reset(Handle file = noHandle) {
        if (file_ != noHandle) fs_.close(file_);
        file_ = file;
    }

private:
    FileSystem& fs_;
    Handle file_;
};

// The lock an update holds on a list while it reads, changes and saves it
// (files.h, updateFile).
class ListLock {
public:
    ListLock(FileSystem& fs, std::string name) : fs_(fs), name_(std::move(name)), lockFile_(fs), list_(fs) {}
    ~ListLock() { letGo(); }
    ListLock(const ListLock&) = delete;
    ListLock& operator=(const ListLock&) = delete;

    // done once held; failed and why, after lockPatienceSeconds of others holding it among them.
    Status take(const std::function<void()>& whileWaiting);

    const std::string& name() const { return name_; }
    // The list as it was when locked: missing where there was none, failed
    // where it is no regular file.
    const Found& list() const { return found_; }
    Handle listHandle() const { return list_.get(); }
    // Let go of the list itself (Windows replaces no file held open), and taken
    // again where it is still the file locked: false where it is not.
    void letGoOfList() { list_.reset(); }
    bool takeListAgain();
    // Whether a new file may take the list's place: not where the list's own
    // lock is all there is, which holds only on a file written in place.
    bool mayReplace() const { return static_cast<bool>(lockFile_) || !listLocked_; }

private:
    enum class Try { held, again, failed };
    Try tryOnce(Status& status);
    Try tryTheList(Status& status);
    void letGo();

    FileSystem& fs_;
    std::string name_, lockPath_;
    Open lockFile_, list_;
    Found found_;
    bool listLocked_ = false;
};

// Saves bytes as the file called name: as replaceFile where lock is null;
// under lock, only over the list locked, else exists (the update starts again).
Status save(FileSystem& fs, const std::string& name, const std::string& bytes, ListLock* lock,
            const std::function<void()>& whileWaiting);

// A file open to read: what it gives up to limit, within the read's patience.
FileRead readOpen(FileSystem& fs, Handle file, std::size_t limit);

}  // namespace platform
