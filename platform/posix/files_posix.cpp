// Files on POSIX. A save works in its folder through one descriptor, so that
// nothing it decides rests on a name another program may change meanwhile.
// A new file is written whole under a temporary name and only then linked to
// its name, where nothing has taken it. An existing one is opened as the
// shell's "> name" opens it, so that the kernel follows links and applies its
// protections; then, where renaming a new file over the old one keeps
// everything about it (links, owner, group, mode, ACLs and other extended
// attributes), a temporary file beside it is written, synced and renamed
// over it, so that the name holds either the old text or the new, never a
// part. Elsewhere the file is written in place, with the space reserved
// first.
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef __linux__
#include <linux/fs.h>
#include <sys/ioctl.h>
#endif

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "file_system.h"
#include "files.h"
#include "files_parts.h"
#include "posix.h"
#include "recoding.h"

namespace platform {

namespace {

// The name as the file system and every other program on the machine spell
// it: in the user's charset.
std::string nativeName(const std::string& name) {
    if (userCharset() != Charset::utf8 || !Recoder::available(Charset::gbk)) return name;
    Recoder recoder(Charset::gbk);
    return recoder.convert(name) + recoder.finish();
}

// While a regular file is saved the ending signals wait, so that no temporary
// file is left behind (one that came meanwhile takes effect right after), and
// a write past the file-size limit fails instead of killing the program.
class SaveInProgress {
public:
    SaveInProgress() {
        sigset_t ending;
        sigemptyset(&ending);
        for (int signal : endingSignals) sigaddset(&ending, signal);
        sigprocmask(SIG_BLOCK, &ending, &previousMask_);
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        sigaction(SIGXFSZ, &ignore, &previousSizeAction_);
    }
    ~SaveInProgress() {
        sigaction(SIGXFSZ, &previousSizeAction_, nullptr);
        sigprocmask(SIG_SETMASK, &previousMask_, nullptr);
    }
    SaveInProgress(const SaveInProgress&) = delete;
    SaveInProgress& operator=(const SaveInProgress&) = delete;

private:
    sigset_t previousMask_;
    struct sigaction previousSizeAction_;
};

// "dir/" of "dir/name"; empty for a name in the working folder.
std::string folderOf(const std::string& path) { return path.substr(0, path.rfind('/') + 1); }

// A descriptor, closed at the end of its scope.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) close(fd_);
    }
    Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Descriptor& operator=(Descriptor&& other) noexcept {
        std::swap(fd_, other.fd_);
        return *this;
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }
    explicit operator bool() const { return fd_ >= 0; }

private:
    int fd_;
};

// A failed step, the system's reason made from error where it failed.
Status failure(int error) { return {Status::Kind::failed, std::strerror(error)}; }
Status doneOr(bool done) { return done ? Status{} : failure(errno); }

// Another program gave the name to a file first.
Status taken() { return {Status::Kind::exists, std::strerror(EEXIST)}; }

Status writeAll(int fd, const std::string& bytes) {
    size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return failure(errno);
        written += static_cast<size_t>(n);
    }
    return {};
}

// 0 once fd is on the disk, else why not. fsync does not reach the disk on
// macOS; F_FULLFSYNC does, where the file system supports it.
int syncError(int fd) {
#ifdef F_FULLFSYNC
    if (fcntl(fd, F_FULLFSYNC) == 0) return 0;
#endif
    return fsync(fd) == 0 ? 0 : errno;
}

Status syncToDisk(int fd) {
    const int error = syncError(fd);
    return error ? failure(error) : Status{};
}

// Space for size bytes, so that a full disk or the file-size limit fails
// before the first old byte is touched. A file system that cannot reserve
// space (ramfs, NFSv3, many FUSE ones, the browser's) is written without, as
// the shell's "> name" would write it.
Status reserveSpace(int fd, size_t size) {
    if (size == 0) return {};
#if defined(F_PREALLOCATE)
    fstore_t store{F_ALLOCATEALL, F_PEOFPOSMODE, 0, static_cast<off_t>(size), 0};
    return doneOr(fcntl(fd, F_PREALLOCATE, &store) == 0 || errno == ENOTSUP);
#elif defined(__linux__)
    // The system call itself: glibc's posix_fallocate would emulate it by
    // reading through this write-only descriptor.
    return doneOr(fallocate(fd, 0, 0, static_cast<off_t>(size)) == 0 || errno == EOPNOTSUPP || errno == ENOSYS);
#else
    const int error = posix_fallocate(fd, 0, static_cast<off_t>(size));
    return error == 0 || error == EOPNOTSUPP || error == ENOTSUP || error == EBADF ? Status{} : failure(error);
#endif
}

// A folder the save works in through its descriptor.

Descriptor openFolder(const std::string& folder) {
    return Descriptor(open(folder.empty() ? "." : folder.c_str(), folderAccess | O_DIRECTORY | O_CLOEXEC));
}

// The folder itself opened for reading, for a sync or its flags; refused
// where the user may not read it.
Descriptor readFolder(int folder) { return Descriptor(openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)); }

// So that a rename or a new name lasts: done, or unconfirmed where the name
// is there but the folder's sync failed. A folder the user may not read
// cannot be synced; a file system that cannot sync folders says EINVAL.
Status syncFolderOf(int folder) {
    const Descriptor readable = readFolder(folder);
    const int error = !readable ? (errno == EACCES ? 0 : errno) : syncError(readable.get());
    if (error == 0 || error == EINVAL) return {};
    return {Status::Kind::unconfirmed, std::strerror(error)};
}

// A folder that takes new files but lets none be renamed or removed (Linux's
// append-only and immutable flags) would keep every temporary file.
bool refusesRenames(int folder) {
#ifdef FS_IOC_GETFLAGS
    const Descriptor readable = readFolder(folder);
    int flags = 0;
    return readable && ioctl(readable.get(), FS_IOC_GETFLAGS, &flags) == 0 &&
           (flags & (FS_APPEND_FL | FS_IMMUTABLE_FL));
#else
    (void)folder;
    return false;
#endif
}

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Whether name in folder is, itself, the file seen.
bool names(int folder, const std::string& name, const struct stat& seen) {
    struct stat now;
    return fstatat(folder, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 && sameFile(now, seen);
}

// The names of a file's extended attributes: none on a file system without
// them; nothing where they cannot be listed.
std::optional<std::vector<std::string>> attributeNames(int fd) {
    const ssize_t size = listAttributes(fd, nullptr, 0);
    if (size < 0) return errno == ENOTSUP ? std::optional(std::vector<std::string>{}) : std::nullopt;
    std::vector<char> names(static_cast<size_t>(size));
    const ssize_t listed = listAttributes(fd, names.data(), names.size());
    if (listed < 0) return std::nullopt;
    std::vector<std::string> all;
    for (const char* name = names.data(); name < names.data() + listed; name += std::strlen(name) + 1)
        all.emplace_back(name);
    return all;
}

// The extended attributes of to made exactly those of from: those to was
// given of its own (a folder's default ACL, which every new file in it
// inherits) removed, every one of from's copied; false where one cannot be.
bool copyAttributes(int from, int to) {
    const auto theirs = attributeNames(from), ours = attributeNames(to);
    if (!theirs || !ours) return false;
    for (const auto& name : *ours)
        if (std::find(theirs->begin(), theirs->end(), name) == theirs->end() && removeAttribute(to, name.c_str()) != 0)
            return false;
    for (const auto& name : *theirs) {
        const ssize_t length = getAttribute(from, name.c_str(), nullptr, 0);
        if (length < 0) return false;
        std::vector<char> value(static_cast<size_t>(length));
        if (getAttribute(from, name.c_str(), value.data(), value.size()) != length ||
            setAttribute(to, name.c_str(), value.data(), value.size()) != 0)
            return false;
    }
    return true;
}

// A file this save made under a name of its own.
struct Temporary {
    std::string name;
    struct stat made {};
};

// The new file gets everything of the old one: owner and group first, since
// changing them clears the set-ID bits, then the mode, then the extended
// attributes (an ACL sets the group bits from its mask, as the old file has).
Attempt copyOwnerModeAndAttributes(const struct stat& made, int fd, int oldFd, const struct stat& old) {
    if ((made.st_uid != old.st_uid || made.st_gid != old.st_gid) && fchown(fd, old.st_uid, old.st_gid) != 0)
        return inPlaceInstead;
    if (fchmod(fd, old.st_mode & 07777) != 0) return failure(errno);
    if (!copyAttributes(oldFd, fd)) return inPlaceInstead;
    return Status{};
}

// A temporary file of this save's, no longer wanted: removed only while the
// name still holds the file made, never one another program put there.
void removeTemporary(int folder, const Temporary& temporary) {
    if (names(folder, temporary.name, temporary.made)) unlinkat(folder, temporary.name.c_str(), 0);
}

// A rename the file system refuses here (a sticky folder, a mount point,
// another device): the file is written in place instead.
Attempt renameFailure(int error) {
    if (error == EPERM || error == EACCES || error == EBUSY || error == EXDEV) return inPlaceInstead;
    return failure(error);
}

// The new file takes base's place under the lock only where base still names
// the file held: the two names are swapped, and a swap that brought back
// another file than the one held is undone, so that a file another program
// put there meanwhile stays whole. Where the file system cannot swap, the
// name is checked just before the rename.
Attempt swapInFor(int folder, const std::string& temporary, const std::string& base, const struct stat& held) {
    if (exchangeNames(folder, temporary.c_str(), base.c_str()) != 0) {
        if (errno == ENOENT) return overtakenSave();  // nothing under the name now
        if (errno != EINVAL && errno != ENOSYS) return renameFailure(errno);
        if (!names(folder, base, held)) return overtakenSave();
        if (renameat(folder, temporary.c_str(), folder, base.c_str()) != 0) return renameFailure(errno);
        return Status{};
    }
    if (!names(folder, temporary, held)) {
        exchangeNames(folder, temporary.c_str(), base.c_str());
        return overtakenSave();
    }
    unlinkat(folder, temporary.c_str(), 0);
    return Status{};
}

Attempt renameOver(int folder, const std::string& temporary, const std::string& base) {
    if (renameat(folder, temporary.c_str(), folder, base.c_str()) != 0) return renameFailure(errno);
    return Status{};
}

// Where a new file takes the place of the file there: a folder and a name
// in it.
struct Place {
    Descriptor folder;
    std::string name;
};

// Where a rename would put the new file: base in folder itself, or, for a
// link, the file it leads to, as long as that is still the file that was
// opened; nothing elsewhere.
std::optional<Place> placeOf(int folder, const std::string& path, const std::string& base, const struct stat& opened) {
    struct stat seen;
    if (fstatat(folder, base.c_str(), &seen, AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
    Place place;
    if (S_ISLNK(seen.st_mode)) {
        char* resolved = realpath(path.c_str(), nullptr);
        if (!resolved) return std::nullopt;
        const std::string full = resolved;
        std::free(resolved);
        place = {openFolder(folderOf(full)), full.substr(folderOf(full).size())};
    } else {
        place = {Descriptor(dup(folder)), base};
    }
    if (!place.folder || !names(place.folder.get(), place.name, opened)) return std::nullopt;
    return place;
}

// Whether the name (links followed) still leads to the file fd holds: a
// save may have replaced it since it was opened.
bool stillNamed(const std::string& path, int fd) {
    struct stat named, held;
    return stat(path.c_str(), &named) == 0 && fstat(fd, &held) == 0 && sameFile(named, held);
}

// The whole temporary file takes base only where nothing is there (else
// exists): a hard link, else a rename that replaces nothing; nothing where
// the file system has neither.
Attempt nameNewFile(int folder, const Temporary& temporary, const std::string& base) {
    if (linkat(folder, temporary.name.c_str(), folder, base.c_str(), 0) == 0) {
        removeTemporary(folder, temporary);
        return Status{};
    }
    if (errno == EEXIST) return taken();
    if (renameWithoutReplacing(folder, temporary.name.c_str(), base.c_str()) == 0) return Status{};
    if (errno == EEXIST) return taken();
    if (errno != EINVAL && errno != ENOSYS && errno != EPERM && errno != EOPNOTSUPP) return failure(errno);
    return inPlaceInstead;
}

int fd(std::intptr_t file) { return static_cast<int>(file); }

Opened opened(int file) { return {file, file < 0 ? failure(errno) : Status{}}; }

// A save on POSIX works in its folder through one descriptor, so that nothing
// it decides rests on a name another program may change meanwhile. A file
// that is there is opened as the shell's "> name" opens it, so that the
// kernel follows links and applies its protections; the new file that takes
// its place is made beside the file a link leads to.
class PosixSave : public SaveSteps {
public:
    explicit PosixSave(const std::string& name)
        : path_(nativeName(name)), base_(path_.substr(folderOf(path_).size())) {}

    std::shared_ptr<void> holdEndingSignals() override { return std::make_shared<SaveInProgress>(); }

    Status look() override {
        folder_ = openFolder(folderOf(path_));
        if (!folder_) return failure(errno);
        struct stat seen;
        if (fstatat(folder_.get(), base_.c_str(), &seen, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT) return {};
        return {Status::Kind::missing, ""};
    }

    std::string takenReason() override { return std::strerror(EEXIST); }

    // O_CREAT lets the kernel apply its protections for sticky folders, and a
    // file made through a link to nothing gets the mode and ACL the shell's
    // would. Without wait, a FIFO without a reader is not opened (the kernel
    // says ENXIO); the file opened is written as any writer's would be. A
    // FIFO's open that waits for a reader has the ending signals free.
    Opened openExisting(bool wait) override {
        const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY | (wait ? 0 : O_NONBLOCK);
        const int file = openat(folder_.get(), base_.c_str(), flags, 0666);
        if (file < 0) {
            struct stat kind;
            const int error = errno;
            const bool fifo =
                error == ENXIO && fstatat(folder_.get(), base_.c_str(), &kind, 0) == 0 && S_ISFIFO(kind.st_mode);
            return {noHandle, fifo ? Status{Status::Kind::busy, ""} : failure(error)};
        }
        if (!wait && fcntl(file, F_SETFL, fcntl(file, F_GETFL) & ~O_NONBLOCK) != 0) {
            const int error = errno;
            ::close(file);
            return {noHandle, failure(error)};
        }
        return {file, {}};
    }

    Opened createExclusive() override {
        const int file = openat(folder_.get(), base_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
        if (file < 0 && errno == EEXIST) return {noHandle, taken()};
        return opened(file);
    }

    void removeCreated(std::intptr_t file) override {
        Temporary made;  // under the name itself
        made.name = base_;
        if (fstat(fd(file), &made.made) == 0) platform::removeTemporary(folder_.get(), made);
    }

    bool regular(std::intptr_t file) override {
        struct stat kind;
        return fstat(fd(file), &kind) == 0 && S_ISREG(kind.st_mode);
    }

    Status writable(std::intptr_t) override { return {}; }  // the kernel applied its protections on opening
    bool leadsTo(std::intptr_t file) override { return stillNamed(path_, fd(file)); }

    // A new file keeps the owner, group, mode, ACLs and other extended
    // attributes it is given, but not a second hard link, and a folder that
    // lets no name be taken back would keep every temporary file.
    bool renamable(std::intptr_t file) override {
        struct stat old;
        if (!replaceThroughRename || fstat(fd(file), &old) != 0 || old.st_nlink != 1) return false;
        place_ = placeOf(folder_.get(), path_, base_, old);
        return place_ && !refusesRenames(place_->folder.get());
    }

    bool takesNewNames() override { return replaceThroughRename && !refusesRenames(folder_.get()); }

    // Hidden by its leading dot; made with mode (less the umask, with the
    // folder's default ACL): 0600 for a file that takes another's place, so
    // that nobody reads it before it has the old file's mode.
    Made createTemporary(const std::string& suffix, bool replacing) override {
        at_ = replacing ? place_->folder.get() : folder_.get();
        const std::string& base = replacing ? place_->name : base_;
        temporary_.name = "." + base.substr(0, NAME_MAX - 2 - suffix.size()) + "." + suffix;
        Descriptor made(openat(at_, temporary_.name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY,
                               replacing ? 0600 : 0666));
        if (made && fstat(made.get(), &temporary_.made) == 0) return {made.release(), Status{}};
        const int error = errno;
        if (made) unlinkat(at_, temporary_.name.c_str(), 0);  // made this moment, and unknown to anyone else
        if (error == EEXIST) return {noHandle, taken()};
        const bool refused = error == EACCES || error == EPERM || error == ENAMETOOLONG;
        return {noHandle, refused ? inPlaceInstead : Attempt(failure(error))};
    }

    Attempt keepEverything(std::intptr_t old, std::intptr_t made, bool) override {
        struct stat oldFile;
        if (fstat(fd(old), &oldFile) != 0) return failure(errno);
        return copyOwnerModeAndAttributes(temporary_.made, fd(made), fd(old), oldFile);
    }

    Attempt takeName(std::intptr_t& old, bool held) override {
        if (!held) return renameOver(at_, temporary_.name, place_->name);
        struct stat heldFile;
        if (fstat(fd(old), &heldFile) != 0) return failure(errno);
        return swapInFor(at_, temporary_.name, place_->name, heldFile);
    }

    Attempt nameNew() override { return nameNewFile(at_, temporary_, base_); }
    void removeTemporary() override { platform::removeTemporary(at_, temporary_); }
    Status syncFolder() override { return syncFolderOf(at_); }
    Status write(std::intptr_t file, const std::string& bytes) override { return writeAll(fd(file), bytes); }
    Status rewind(std::intptr_t file) override { return doneOr(lseek(fd(file), 0, SEEK_SET) == 0); }
    Status reserve(std::intptr_t file, std::size_t size) override { return reserveSpace(fd(file), size); }
    Status cut(std::intptr_t file, std::size_t size) override {
        return doneOr(ftruncate(fd(file), static_cast<off_t>(size)) == 0);
    }
    Status sync(std::intptr_t file) override { return syncToDisk(fd(file)); }
    Status close(std::intptr_t file) override { return doneOr(::close(fd(file)) == 0); }

private:
    std::string path_, base_;
    Descriptor folder_;
    std::optional<Place> place_;  // where a new file takes the place of the file there
    Temporary temporary_;
    int at_ = -1;  // the temporary file's folder
};

}  // namespace

std::unique_ptr<SaveSteps> platformSaveSteps(const std::string& name) { return std::make_unique<PosixSave>(name); }

namespace {

// A file read without waiting: a FIFO opens at once, and is waited for only
// through ready.
class PosixRead : public ReadSteps {
public:
    Opened open(const std::string& name) override {
        const int file = ::open(nativeName(name).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (file < 0) return {noHandle, errno == ENOENT ? Status{Status::Kind::missing, ""} : failure(errno)};
        struct stat kind;
        const int error = fstat(file, &kind) != 0 ? errno : S_ISDIR(kind.st_mode) ? EISDIR : 0;
        if (!error) return {file, {}};
        ::close(file);
        return {noHandle, failure(error)};
    }

    // A regular file is always ready; anything else (a FIFO) is polled: a
    // FIFO without a writer reads as ended at once, so it is waited for first.
    Status ready(std::intptr_t file, Deadline by) override {
        struct stat kind;
        if (fstat(fd(file), &kind) != 0) return failure(errno);
        if (S_ISREG(kind.st_mode)) return {};
        struct pollfd readable {};
        readable.fd = fd(file);
        readable.events = POLLIN;
        for (;;) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(by - std::chrono::steady_clock::now());
            const int polled = poll(&readable, 1, static_cast<int>(std::max<long long>(left.count(), 0)));
            if (polled < 0 && errno == EINTR) continue;
            if (polled < 0) return failure(errno);
            if (polled == 0) return {Status::Kind::busy, ""};
            return readable.revents & POLLIN ? Status{} : Status{Status::Kind::missing, ""};
        }
    }

    FileRead readSome(std::intptr_t file, std::size_t most) override {
        std::string bytes(std::min(most, std::size_t{1} << 16), '\0');
        ssize_t n = 0;
        while ((n = read(fd(file), bytes.data(), bytes.size())) < 0 && errno == EINTR) {}
        if (n < 0) return {errno == EAGAIN ? Status{Status::Kind::busy, ""} : failure(errno), ""};
        bytes.resize(static_cast<std::size_t>(n));
        return {{}, std::move(bytes)};
    }

    void close(std::intptr_t file) override { ::close(fd(file)); }
};

}  // namespace

ReadSteps& platformReadSteps() {
    static PosixRead steps;
    return steps;
}

namespace {

// Open file description locks stay with the descriptor, whatever else the
// program opens and closes on the same file; older systems have only the
// process's own record locks.
#ifdef F_OFD_SETLK
constexpr int setLock = F_OFD_SETLK;
#else
constexpr int setLock = F_SETLK;
#endif

// A write lock on the whole file, tried once. Any lock in the way, a
// reader's too, is waited for.
Status tryLock(int fd) {
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    if (fcntl(fd, setLock, &whole) == 0) return {};
    // Else a file system without locks.
    return {errno == EAGAIN || errno == EACCES ? Status::Kind::busy : Status::Kind::nothingToLock, ""};
}

class PosixLockSteps : public LockSteps {
public:
    // Opened for writing, so that only those who may write the file lock
    // it; without waiting, should a FIFO be there.
    Opened open(const std::string& name) override {
        const int file = ::open(nativeName(name).c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (file >= 0) return {file, {}};
        const Status::Kind kind = errno == ENOENT  ? Status::Kind::missing
                                  : errno == ENXIO ? Status::Kind::nothingToLock  // a FIFO without a reader
                                                   : Status::Kind::failed;
        return {noHandle, {kind, std::strerror(errno)}};
    }
    Status take(std::intptr_t file) override {
        struct stat kind;
        return fstat(fd(file), &kind) != 0 || !S_ISREG(kind.st_mode) ? Status{Status::Kind::nothingToLock, ""}
                                                                     : tryLock(fd(file));
    }
    bool leadsTo(const std::string& name, std::intptr_t file) override {
        return stillNamed(nativeName(name), fd(file));
    }
    void close(std::intptr_t file) override { ::close(fd(file)); }
};

}  // namespace

LockSteps& platformLockSteps() {
    static PosixLockSteps steps;
    return steps;
}

}  // namespace platform
