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
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "file_system.h"
#include "files.h"
#include "patience.h"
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
    explicit operator bool() const { return fd_ >= 0; }
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

// errno kept across a clean-up step.
template <typename Step>
void keepingErrno(Step step) {
    const int error = errno;
    step();
    errno = error;
}

bool writeAll(int fd, const std::string& bytes) {
    size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        written += static_cast<size_t>(n);
    }
    return true;
}

// Closes fd; false when what came before failed (errno still telling why)
// or the close itself fails.
bool closeAfter(int fd, bool sofar) {
    const int error = errno;
    const bool closed = close(fd) == 0;
    if (!sofar) errno = error;
    return sofar && closed;
}

// fsync does not reach the disk on macOS; F_FULLFSYNC does, where the file
// system supports it.
bool syncToDisk(int fd) {
#ifdef F_FULLFSYNC
    if (fcntl(fd, F_FULLFSYNC) == 0) return true;
#endif
    return fsync(fd) == 0;
}

// Space for size bytes, so that a full disk or the file-size limit fails
// before the first old byte is touched. A file system that cannot reserve
// space (ramfs, NFSv3, many FUSE ones, the browser's) is written without, as
// the shell's "> name" would write it.
bool reserve(int fd, size_t size) {
    if (size == 0) return true;
#if defined(F_PREALLOCATE)
    fstore_t store{F_ALLOCATEALL, F_PEOFPOSMODE, 0, static_cast<off_t>(size), 0};
    return fcntl(fd, F_PREALLOCATE, &store) == 0 || errno == ENOTSUP;
#elif defined(__linux__)
    // The system call itself: glibc's posix_fallocate would emulate it by
    // reading through this write-only descriptor.
    return fallocate(fd, 0, 0, static_cast<off_t>(size)) == 0 || errno == EOPNOTSUPP || errno == ENOSYS;
#else
    const int error = posix_fallocate(fd, 0, static_cast<off_t>(size));
    errno = error;
    return error == 0 || error == EOPNOTSUPP || error == ENOTSUP || error == EBADF;
#endif
}

// A regular file written through fd, opened for writing: the space reserved,
// the old bytes overwritten, the rest cut off, synced; closes fd. An I/O
// error, a kill or a power cut in the middle of the write can leave a mixed
// file.
bool writeInPlace(int fd, const std::string& bytes) {
    const bool written = reserve(fd, bytes.size()) && lseek(fd, 0, SEEK_SET) == 0 && writeAll(fd, bytes) &&
                         ftruncate(fd, static_cast<off_t>(bytes.size())) == 0 && syncToDisk(fd);
    return closeAfter(fd, written);
}

// A folder the save works in through its descriptor.

Descriptor openFolder(const std::string& folder) {
    return Descriptor(open(folder.empty() ? "." : folder.c_str(), folderAccess | O_DIRECTORY | O_CLOEXEC));
}

// The folder itself opened for reading, for a sync or its flags; refused
// where the user may not read it.
Descriptor readFolder(int folder) { return Descriptor(openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)); }

// So that a rename or a new name lasts. A folder the user may not read cannot
// be synced; a file system that cannot sync folders says EINVAL.
bool syncFolder(int folder) {
    const Descriptor readable = readFolder(folder);
    if (!readable) return errno == EACCES;
    return syncToDisk(readable.get()) || errno == EINVAL;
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

// What came of an attempt to save through a temporary file: done, failed
// (errno telling why), or to be written in place instead, since a temporary
// file would lose something about the file here or cannot be made.
enum class Attempt { done, failed, writeInPlace };

Attempt writeInPlaceIf(bool instead) { return instead ? Attempt::writeInPlace : Attempt::failed; }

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

// The new file gets everything of the old one: owner and group first, since
// changing them clears the set-ID bits, then the mode, then the extended
// attributes (an ACL sets the group bits from its mask, as the old file has).
Attempt copyOwnerModeAndAttributes(int fd, int oldFd, const struct stat& old) {
    struct stat made;
    if (fstat(fd, &made) != 0) return Attempt::failed;
    if ((made.st_uid != old.st_uid || made.st_gid != old.st_gid) && fchown(fd, old.st_uid, old.st_gid) != 0)
        return Attempt::writeInPlace;
    if (fchmod(fd, old.st_mode & 07777) != 0) return Attempt::failed;
    return copyAttributes(oldFd, fd) ? Attempt::done : Attempt::writeInPlace;
}

// A hidden name beside base that nothing has yet, made exclusively with mode
// (less the umask, with the folder's default ACL): "." and base, cut where
// the whole would pass the longest name a folder takes, then six random
// letters.
int createTemporary(int folder, const std::string& base, mode_t mode, std::string& temporary) {
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    constexpr size_t suffix = 7;  // ".XXXXXX"
    std::random_device seed;
    std::mt19937 random(seed());
    for (int tries = 0; tries < 100; ++tries) {
        temporary = "." + base.substr(0, NAME_MAX - 1 - suffix) + ".";
        for (size_t i = 1; i < suffix; ++i) temporary += letters[random() % (sizeof letters - 1)];
        const int fd = openat(folder, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, mode);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

// A temporary file of this save's, no longer wanted.
void removeTemporary(int folder, const std::string& temporary) {
    keepingErrno([&] { unlinkat(folder, temporary.c_str(), 0); });
}

// Written to a temporary file, synced, renamed over base in folder, and the
// folder synced, so that the rename itself lasts. A rename the file system
// refuses here (a sticky folder, a mount point, another device) leaves the
// file to be written in place.
Attempt replaceThroughTemporary(int folder, const std::string& base, const std::string& bytes, int oldFd,
                                const struct stat& old) {
    std::string temporary;
    const int fd = createTemporary(folder, base, 0600, temporary);
    if (fd < 0) return writeInPlaceIf(errno == EACCES || errno == EPERM || errno == ENAMETOOLONG);
    Attempt attempt = copyOwnerModeAndAttributes(fd, oldFd, old);
    const bool written = attempt == Attempt::done && writeAll(fd, bytes) && syncToDisk(fd);
    if (!closeAfter(fd, written) && attempt == Attempt::done) attempt = Attempt::failed;
    if (attempt == Attempt::done && renameat(folder, temporary.c_str(), folder, base.c_str()) != 0)
        attempt = writeInPlaceIf(errno == EPERM || errno == EACCES || errno == EBUSY || errno == EXDEV);
    if (attempt == Attempt::done) return syncFolder(folder) ? attempt : Attempt::failed;
    removeTemporary(folder, temporary);
    return attempt;
}

// Where a rename would put the new file, as a folder and a name in it: base
// in folder itself, or, for a link, the file it leads to, as long as that is
// still the file that was opened.
bool renameTarget(int folder, const std::string& path, const std::string& base, const struct stat& opened,
                  Descriptor& targetFolder, std::string& target) {
    struct stat seen;
    if (fstatat(folder, base.c_str(), &seen, AT_SYMLINK_NOFOLLOW) != 0) return false;
    if (S_ISLNK(seen.st_mode)) {
        char* resolved = realpath(path.c_str(), nullptr);
        if (!resolved) return false;
        const std::string full = resolved;
        std::free(resolved);
        targetFolder = openFolder(folderOf(full));
        target = full.substr(folderOf(full).size());
    } else {
        targetFolder = Descriptor(dup(folder));
        target = base;
    }
    return targetFolder && fstatat(targetFolder.get(), target.c_str(), &seen, AT_SYMLINK_NOFOLLOW) == 0 &&
           seen.st_dev == opened.st_dev && seen.st_ino == opened.st_ino;
}

// An existing regular file opened for writing as fd: replaced where a rename
// keeps everything about it, written in place elsewhere.
bool saveRegular(int folder, const std::string& path, const std::string& base, int fd, const struct stat& old,
                 const std::string& bytes) {
    Descriptor targetFolder;
    std::string target;
    const bool renamable = replaceThroughRename && old.st_nlink == 1 &&
                           renameTarget(folder, path, base, old, targetFolder, target) &&
                           !refusesRenames(targetFolder.get());
    const Attempt attempt =
        renamable ? replaceThroughTemporary(targetFolder.get(), target, bytes, fd, old) : Attempt::writeInPlace;
    return attempt == Attempt::writeInPlace ? writeInPlace(fd, bytes) : closeAfter(fd, attempt == Attempt::done);
}

// What came of giving a new file its name.
enum class Naming { done, failed, taken, unsupported };

// The whole temporary file takes base only where nothing is there: a hard
// link, else a rename that replaces nothing; unsupported where the file
// system has neither.
Naming nameNewFile(int folder, const std::string& temporary, const std::string& base) {
    if (linkat(folder, temporary.c_str(), folder, base.c_str(), 0) == 0) {
        removeTemporary(folder, temporary);
        return Naming::done;
    }
    if (errno == EEXIST) return Naming::taken;
    if (renameWithoutReplacing(folder, temporary.c_str(), base.c_str()) == 0) return Naming::done;
    if (errno == EEXIST) return Naming::taken;
    if (errno != EINVAL && errno != ENOSYS && errno != EPERM && errno != EOPNOTSUPP) return Naming::failed;
    return Naming::unsupported;
}

// A file that is not there, made exclusively and written in place: where no
// temporary file can be made or named, or the folder keeps every name it
// was given. It was made by this open, so a failed write removes it again,
// as long as the name still holds it.
Attempt createInPlace(int folder, const std::string& base, const std::string& bytes) {
    const int fd = openat(folder, base.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0) return errno == EEXIST ? Attempt::writeInPlace : Attempt::failed;
    struct stat made, seen;
    const bool identified = fstat(fd, &made) == 0;
    if (writeInPlace(fd, bytes)) return Attempt::done;
    keepingErrno([&] {
        if (identified && fstatat(folder, base.c_str(), &seen, AT_SYMLINK_NOFOLLOW) == 0 &&
            seen.st_dev == made.st_dev && seen.st_ino == made.st_ino)
            unlinkat(folder, base.c_str(), 0);
    });
    return Attempt::failed;
}

// A file that was not there: its text written whole under a temporary name
// and synced, then given base, where nothing has taken it meanwhile; nothing
// else is ever removed. writeInPlace here means the name was taken: the
// save goes on as for a file that was there.
Attempt saveNew(int folder, const std::string& base, const std::string& bytes) {
    if (!replaceThroughRename || refusesRenames(folder)) return createInPlace(folder, base, bytes);
    std::string temporary;
    const int fd = createTemporary(folder, base, 0666, temporary);
    if (fd < 0) return createInPlace(folder, base, bytes);
    if (!closeAfter(fd, writeAll(fd, bytes) && syncToDisk(fd))) {
        removeTemporary(folder, temporary);
        return Attempt::failed;
    }
    const Naming naming = nameNewFile(folder, temporary, base);
    if (naming != Naming::done) removeTemporary(folder, temporary);
    switch (naming) {
    case Naming::done: return syncFolder(folder) ? Attempt::done : Attempt::failed;
    case Naming::taken: return Attempt::writeInPlace;
    case Naming::unsupported: return createInPlace(folder, base, bytes);
    case Naming::failed: break;
    }
    return Attempt::failed;
}

// A file that is there (or a link, even to nothing), opened as the shell
// opens "> name", but without emptying it: O_CREAT lets the kernel apply its
// protections for sticky folders, and a file made through a link to nothing
// gets the mode and ACL the shell's would. A FIFO's open may wait for a
// reader, with the ending signals free.
bool saveExisting(int folder, const std::string& path, const std::string& base, const std::string& bytes) {
    const int fd = openat(folder, base.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0) return false;
    struct stat old;
    if (fstat(fd, &old) != 0) return closeAfter(fd, false);
    if (!S_ISREG(old.st_mode)) return closeAfter(fd, writeAll(fd, bytes));
    SaveInProgress saving;
    return saveRegular(folder, path, base, fd, old, bytes);
}

bool save(const std::string& path, const std::string& bytes, bool exclusive) {
    const std::string base = path.substr(folderOf(path).size());
    const Descriptor folder = openFolder(folderOf(path));
    if (!folder) return false;
    struct stat seen;
    if (fstatat(folder.get(), base.c_str(), &seen, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT) {
        Attempt attempt;
        {
            SaveInProgress saving;
            attempt = saveNew(folder.get(), base, bytes);
        }
        if (attempt != Attempt::writeInPlace) return attempt == Attempt::done;
    }
    if (exclusive) {
        errno = EEXIST;
        return false;
    }
    return saveExisting(folder.get(), path, base, bytes);
}

Status saveOrSayWhy(const std::string& name, const std::string& bytes, bool exclusive) {
    if (save(nativeName(name), bytes, exclusive)) return {};
    return {errno == EEXIST && exclusive ? Status::Kind::exists : Status::Kind::failed, std::strerror(errno)};
}

}  // namespace

Status replaceFile(const std::string& name, const std::string& bytes) { return saveOrSayWhy(name, bytes, false); }

Status createFile(const std::string& name, const std::string& bytes) { return saveOrSayWhy(name, bytes, true); }

namespace {

// How long a FIFO may take to give its first bytes before it counts as
// unreadable: a read is never left waiting in silence for a writer.
constexpr int fifoPatienceMilliseconds = 1000;

bool givesBytesSoon(int fd) {
    struct pollfd readable {};
    readable.fd = fd;
    readable.events = POLLIN;
    int ready;
    do ready = poll(&readable, 1, fifoPatienceMilliseconds);
    while (ready < 0 && errno == EINTR);
    return ready > 0 && (readable.revents & POLLIN);
}

}  // namespace

FileLook fileState(const std::string& name) {
    const auto unreadable = [](int error) { return FileLook{FileState::unreadable, std::strerror(error)}; };
    // Without waiting: a FIFO opens for reading at once.
    const Descriptor file(open(nativeName(name).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (!file) return errno == ENOENT ? FileLook{FileState::missing, ""} : unreadable(errno);
    struct stat kind;
    if (fstat(file.get(), &kind) != 0) return unreadable(errno);
    if (S_ISDIR(kind.st_mode)) return unreadable(EISDIR);
    if (S_ISFIFO(kind.st_mode) && !givesBytesSoon(file.get())) return {FileState::unreadable, "一秒内没有读到任何内容"};
    return {FileState::readable, ""};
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

enum class Take { taken, busy, unlocked };

// A write lock on the whole file, tried once. Any lock in the way, a
// reader's too, is waited for.
Take tryLock(int fd) {
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    if (fcntl(fd, setLock, &whole) == 0) return Take::taken;
    return errno == EAGAIN || errno == EACCES ? Take::busy : Take::unlocked;  // a file system without locks
}

// Whether the name still leads to the file fd holds: a save may have
// replaced it since it was opened.
bool stillNamed(const std::string& path, int fd) {
    struct stat named, held;
    return stat(path.c_str(), &named) == 0 && fstat(fd, &held) == 0 && named.st_dev == held.st_dev &&
           named.st_ino == held.st_ino;
}

}  // namespace

FileLock::FileLock(const std::string& name, const std::function<void()>& whileWaiting)
    : name_(name), handle_(-1), state_(LockState::busy) {
    const std::string path = nativeName(name);
    tryPatiently(
        [&] {
            // Opened for writing, so that only those who may write the file
            // lock it; without waiting, should a FIFO be there.
            Descriptor file(open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
            struct stat kind;
            if (!file) {
                state_ = errno == ENOENT  ? LockState::missing
                         : errno == ENXIO ? LockState::nothingToLock  // a FIFO without a reader
                                          : LockState::refused;
                reason_ = std::strerror(errno);
                return Try::decided;
            }
            const Take take =
                fstat(file.get(), &kind) != 0 || !S_ISREG(kind.st_mode) ? Take::unlocked : tryLock(file.get());
            if (take == Take::busy) return Try::held;
            if (take == Take::unlocked) {
                state_ = LockState::nothingToLock;
                return Try::decided;
            }
            if (!stillNamed(path, file.get())) return Try::again;  // on a file a save has replaced: the new one's turn
            handle_ = file.release();
            state_ = LockState::held;
            return Try::decided;
        },
        whileWaiting);
}

FileLock::~FileLock() {
    if (handle_ >= 0) close(static_cast<int>(handle_));
}

// A lock stays with the file it is on, which a rename does not disturb.
Status FileLock::replace(const std::string& bytes) { return replaceFile(name_, bytes); }

}  // namespace platform
