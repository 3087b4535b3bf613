// The calls the file layer is made of, behind files.h: each one system call
// (or its Windows counterpart), with no policy, no order among them and no
// words of its own beyond the system's. POSIX, Windows and the web build each
// give them; the tests give them in memory (tests/platform/memory_file_system.h).
// The policy over them (files.cpp, save.cpp, list_lock.cpp) is written once.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "files.h"

namespace platform {

using Handle = std::intptr_t;
inline constexpr Handle noHandle = -1;
using Time = std::chrono::steady_clock::time_point;

struct Opened {
    Handle file = noHandle;
    Status status;
};

// What a name leads to, or what an open file is.
struct Found {
    enum class Kind { regular, folder, fifo, link, other } kind = Kind::other;
    std::uint64_t volume = 0, file = 0;  // which file it is
    std::uint64_t links = 0, size = 0;
    std::string target;       // where a link leads
    bool keepsNames = false;  // a folder that lets no name be taken back (append-only, immutable)
    Status status;            // missing or failed where nothing could be found
};

inline bool same(const Found& a, const Found& b) {
    return a.status && b.status && a.volume == b.volume && a.file == b.file;
}

enum class Access {
    read,           // the file there, to read it; a folder is refused
    change,         // the file there, to write it; never made
    write,          // the file there, as the shell's "> name" opens it, but not emptied; made where nothing is
    create,         // a new file, as the shell makes one, only where nothing is there (else exists)
    createPrivate,  // the same, readable by its owner alone, and hidden on Windows
};

class FileSystem {
public:
    virtual ~FileSystem() = default;
    // wait: a FIFO's open waits for the other end; without, busy where none is there.
    virtual Opened open(const std::string& path, Access access, bool wait) = 0;
    // Adds at most most bytes to bytes, once there are some (most 0: only
    // waits for them): missing at the end, busy where none came by then.
    virtual Status read(Handle file, std::string& bytes, std::size_t most, Time by) = 0;
    virtual Status write(Handle file, std::uint64_t at, std::string_view bytes) = 0;
    virtual Status resize(Handle file, std::uint64_t size) = 0;
    // Space set aside for size bytes, the file's size kept; refused where
    // the file system sets none aside.
    virtual Status reserve(Handle file, std::uint64_t size) = 0;
    virtual Status sync(Handle file) = 0;
    virtual Status close(Handle file) = 0;
    virtual Found look(Handle file) = 0;
    virtual Found look(const std::string& path, bool followLinks) = 0;
    // The names in a folder ("" the working folder); none where it cannot be listed.
    virtual std::vector<std::string> names(const std::string& folder) = 0;
    // from takes the name to, replacing what is there; refused where the file
    // system does not here (another device, a mount point, the web).
    virtual Status rename(const std::string& from, const std::string& to) = 0;
    // to made a name of from, only where nothing is there (else exists);
    // refused where the file system cannot.
    virtual Status link(const std::string& from, const std::string& to) = 0;
    virtual Status remove(const std::string& path) = 0;
    // to given what a file taking from's place must keep of it: owner, group,
    // mode, ACL and other attributes, inode flags; refused where it cannot be.
    virtual Status keep(Handle from, Handle to) = 0;
    virtual Status syncFolder(const std::string& folder) = 0;
    // The file locked for writing through this handle, tried once: busy where
    // another holds a lock on it; refused where it takes none.
    virtual Status lock(Handle file) = 0;
    virtual Time now() = 0;
    virtual void sleep(std::chrono::milliseconds time) = 0;
};

FileSystem& platformFileSystem();

// A wait for another program, with the ending signals let through: nothing
// of the save has changed the disk yet.
void waitingAllowsEnding(const std::function<void()>& wait);

// The policy, over any of them (files.h says what each does).
Status fileState(FileSystem& fs, const std::string& name);
FileRead readFile(FileSystem& fs, const std::string& name, std::size_t limit);
Status replaceFile(FileSystem& fs, const std::string& name, const std::string& bytes,
                   const std::function<void()>& whileWaiting);
Status updateFile(FileSystem& fs, const std::string& name, std::size_t limit, const Change& change,
                  const std::function<void()>& whileWaiting);

}  // namespace platform
