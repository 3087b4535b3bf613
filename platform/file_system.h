// The calls the file layer is made of: each one system call (or its Windows
// counterpart), with no policy, no order among them and no words beyond the
// system's. POSIX, Windows and the web build each give them, the tests give
// them in memory (tests/platform/memory_file_system.h); the policy over them
// (files.cpp, save.cpp, list_lock.cpp) is written once.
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

// What a name leads to, or what an open file is; status missing or failed
// where there is nothing to tell.
struct Found {
    enum class Kind { regular, folder, fifo, link, other } kind = Kind::other;
    std::uint64_t volume = 0, file = 0, links = 0, size = 0;
    std::string target;       // a link's
    bool keepsNames = false;  // a folder that lets no name go (append-only, immutable)
    Status status;
};

inline bool same(const Found& a, const Found& b) {
    return a.status && b.status && a.volume == b.volume && a.file == b.file;
}

enum class Access {
    read,           // the file there, to read it; a folder is refused
    change,         // the file there, to write it; never made
    write,          // as the shell's "> name" opens it, not emptied; made where nothing is
    create,         // a new file, as the shell makes one; exists where something is there
    createPrivate,  // the same, readable by its owner alone, and hidden on Windows
};

class FileSystem {
public:
    virtual ~FileSystem() = default;
    // wait: a FIFO's open waits for its other end; else busy without one.
    virtual Opened open(const std::string& path, Access access, bool wait) = 0;
    // At most most bytes added, once there are some (most 0: only waits for
    // them): missing at the end, busy where none came by then.
    virtual Status read(Handle file, std::string& bytes, std::size_t most, Time by) = 0;
    virtual Status write(Handle file, std::uint64_t at, std::string_view bytes) = 0;
    virtual Status resize(Handle file, std::uint64_t size) = 0;
    // Space set aside for size bytes, the size kept; refused where none is.
    virtual Status reserve(Handle file, std::uint64_t size) = 0;
    virtual Status sync(Handle file) = 0;
    virtual Status close(Handle file) = 0;
    virtual Found look(Handle file) = 0;
    virtual Found look(const std::string& path, bool followLinks) = 0;
    virtual std::vector<std::string> names(const std::string& folder) = 0;  // none where unlisted
    // from takes the name to; refused where the file system will not (another
    // device, a mount point, the web), busy where a file there is held.
    virtual Status rename(const std::string& from, const std::string& to) = 0;
    // to made a name of from where nothing is there (else exists); refused
    // where the file system cannot.
    virtual Status link(const std::string& from, const std::string& to) = 0;
    virtual Status remove(const std::string& path) = 0;
    // to given what a file taking from's place keeps of it (owner, group, mode,
    // ACL and other attributes, inode flags); refused where it cannot be.
    virtual Status keep(Handle from, Handle to) = 0;
    virtual Status syncFolder(const std::string& folder) = 0;
    // Tried once, for writing where the file is open for it, else for
    // reading: busy where another holds a lock in the way; refused where the
    // file system takes none.
    virtual Status lock(Handle file) = 0;
    virtual Time now() = 0;
    virtual void sleep(std::chrono::milliseconds time) = 0;
};

FileSystem& platformFileSystem();

// A wait for another program, with the ending signals let through: the save
// has changed nothing yet.
void waitingAllowsEnding(const std::function<void()>& wait);

// The policy over any file system (files.h says what each does).
Status fileState(FileSystem& fs, const std::string& name);
FileRead readFile(FileSystem& fs, const std::string& name, std::size_t limit);
Status replaceFile(FileSystem& fs, const std::string& name, const std::string& bytes,
                   const std::function<void()>& whileWaiting);
Status updateFile(FileSystem& fs, const std::string& name, std::size_t limit, const Change& change,
                  const std::function<void()>& whileWaiting);

}  // namespace platform
