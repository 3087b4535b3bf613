// Files on POSIX. A save opens the name as the shell's "> name" opens it, so
// that the kernel follows links and applies its protections; then, where
// renaming a new file over the old one keeps everything about it (links,
// owner, group, mode, ACLs and other extended attributes), a temporary file
// beside it is written, synced and renamed over it, so that the name holds
// either the old text or the new, never a part. Elsewhere the file is written
// in place, with the space reserved first.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#ifdef __linux__
#include <linux/fs.h>
#include <sys/ioctl.h>
#endif

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "files.h"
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
// before the first old byte is touched.
bool reserve(int fd, size_t size) {
    if (size == 0) return true;
#ifdef F_PREALLOCATE
    fstore_t store{F_ALLOCATEALL, F_PEOFPOSMODE, 0, static_cast<off_t>(size), 0};
    return fcntl(fd, F_PREALLOCATE, &store) == 0 || errno == ENOTSUP;
#else
    // A file system that cannot reserve (the browser's, through node) is
    // written without.
    const int error = posix_fallocate(fd, 0, static_cast<off_t>(size));
    errno = error;
    return error == 0 || error == EOPNOTSUPP || error == ENOTSUP;
#endif
}

// A regular file written through fd, opened for writing: the space reserved,
// the old bytes overwritten, the rest cut off, synced; closes fd. Only an
// I/O error in the middle of the write can leave a mixed file.
bool writeInPlace(int fd, const std::string& bytes) {
    const bool written = reserve(fd, bytes.size()) && lseek(fd, 0, SEEK_SET) == 0 && writeAll(fd, bytes) &&
                         ftruncate(fd, static_cast<off_t>(bytes.size())) == 0 && syncToDisk(fd);
    return closeAfter(fd, written);
}

// The folder of a file, "dir/" or "" for the working one, opened for reading.
int openFolder(const std::string& folder) {
    return open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

// So that the rename lasts. A folder the user may not read cannot be opened
// to be synced; a file system that cannot sync folders says EINVAL.
bool syncFolder(const std::string& folder) {
    const int fd = openFolder(folder);
    if (fd < 0) return errno == EACCES;
    const bool synced = syncToDisk(fd) || errno == EINVAL;
    return closeAfter(fd, synced);
}

// A folder that takes new files but lets none be renamed or removed (Linux's
// append-only and immutable flags) would keep every temporary file.
bool refusesRenames(const std::string& folder) {
#ifdef FS_IOC_GETFLAGS
    const int fd = openFolder(folder);
    if (fd < 0) return false;
    int flags = 0;
    const bool refuses = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 && (flags & (FS_APPEND_FL | FS_IMMUTABLE_FL));
    close(fd);
    return refuses;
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

// The extended attributes of a file, POSIX ACLs among them, through its fd.
#if defined(__EMSCRIPTEN__)
// The browser's file system keeps none.
ssize_t listAttributes(int, char*, size_t) {
    errno = ENOTSUP;
    return -1;
}
ssize_t getAttribute(int, const char*, void*, size_t) { return listAttributes(0, nullptr, 0); }
int setAttribute(int, const char*, const void*, size_t) { return -1; }
#elif defined(__APPLE__)
ssize_t listAttributes(int fd, char* names, size_t size) { return flistxattr(fd, names, size, 0); }
ssize_t getAttribute(int fd, const char* name, void* value, size_t size) {
    return fgetxattr(fd, name, value, size, 0, 0);
}
int setAttribute(int fd, const char* name, const void* value, size_t size) {
    return fsetxattr(fd, name, value, size, 0, 0);
}
#else
ssize_t listAttributes(int fd, char* names, size_t size) { return flistxattr(fd, names, size); }
ssize_t getAttribute(int fd, const char* name, void* value, size_t size) { return fgetxattr(fd, name, value, size); }
int setAttribute(int fd, const char* name, const void* value, size_t size) {
    return fsetxattr(fd, name, value, size, 0);
}
#endif

// Every extended attribute of from given to to; false where one cannot be
// read or set (a file system without them has none to lose).
bool copyAttributes(int from, int to) {
    const ssize_t size = listAttributes(from, nullptr, 0);
    if (size < 0) return errno == ENOTSUP;
    std::vector<char> names(static_cast<size_t>(size));
    const ssize_t listed = listAttributes(from, names.data(), names.size());
    if (listed < 0) return false;
    for (const char* name = names.data(); name < names.data() + listed; name += std::strlen(name) + 1) {
        const ssize_t length = getAttribute(from, name, nullptr, 0);
        if (length < 0) return false;
        std::vector<char> value(static_cast<size_t>(length));
        if (getAttribute(from, name, value.data(), value.size()) != length ||
            setAttribute(to, name, value.data(), value.size()) != 0)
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

// The temporary file's name: hidden beside the target, cut where the whole
// would pass the longest name a folder takes.
std::string temporaryName(const std::string& path) {
    const std::string folder = folderOf(path);
    const std::string suffix = ".XXXXXX";
    return folder + "." + path.substr(folder.size(), NAME_MAX - 1 - suffix.size()) + suffix;
}

// Written to a temporary file with O_EXCL, synced, renamed over path, and
// the folder synced, so that the rename itself lasts. A rename the file
// system refuses here (a sticky folder, a mount point, another device)
// leaves the file to be written in place.
Attempt replaceThroughTemporary(const std::string& path, const std::string& bytes, int oldFd, const struct stat& old) {
    std::string temporary = temporaryName(path);
    const int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) return writeInPlaceIf(errno == EACCES || errno == EPERM || errno == ENAMETOOLONG);
    Attempt attempt = copyOwnerModeAndAttributes(fd, oldFd, old);
    const bool written = attempt == Attempt::done && writeAll(fd, bytes) && syncToDisk(fd);
    if (!closeAfter(fd, written) && attempt == Attempt::done) attempt = Attempt::failed;
    if (attempt == Attempt::done && rename(temporary.c_str(), path.c_str()) != 0)
        attempt = writeInPlaceIf(errno == EPERM || errno == EACCES || errno == EBUSY || errno == EXDEV);
    if (attempt == Attempt::done) return syncFolder(folderOf(path)) ? attempt : Attempt::failed;
    const int error = errno;
    unlink(temporary.c_str());
    errno = error;
    return attempt;
}

// Where a rename would put the new file: the name itself, or, for a link,
// the file it leads to, as long as that is still the file that was opened.
bool renameTarget(const std::string& path, const struct stat& opened, std::string& target) {
    struct stat seen;
    if (lstat(path.c_str(), &seen) != 0) return false;
    if (S_ISLNK(seen.st_mode)) {
        char* resolved = realpath(path.c_str(), nullptr);
        if (!resolved) return false;
        target = resolved;
        std::free(resolved);
        if (stat(target.c_str(), &seen) != 0) return false;
    } else {
        target = path;
    }
    return seen.st_dev == opened.st_dev && seen.st_ino == opened.st_ino;
}

#ifdef __EMSCRIPTEN__
// In the browser the file system lives in memory and reaches the disk only
// when the page saves it, between two reads, never in the middle of a save;
// and there a rename over a file can lose the new text (Emscripten 3.1.6).
// So every file is written in place.
constexpr bool replaceThroughRename = false;
#else
constexpr bool replaceThroughRename = true;
#endif

// A regular file opened for writing as fd: replaced where a rename keeps
// everything about it, written in place elsewhere. A file this save made
// is removed again when the save fails.
bool saveRegular(const std::string& path, int fd, const struct stat& old, const std::string& bytes, bool made) {
    std::string target;
    const bool renamable = replaceThroughRename && old.st_nlink == 1 && renameTarget(path, old, target) &&
                           !refusesRenames(folderOf(target));
    const Attempt attempt = renamable ? replaceThroughTemporary(target, bytes, fd, old) : Attempt::writeInPlace;
    const bool saved =
        attempt == Attempt::writeInPlace ? writeInPlace(fd, bytes) : closeAfter(fd, attempt == Attempt::done);
    if (!saved && made) {
        const int error = errno;
        unlink(path.c_str());
        errno = error;
    }
    return saved;
}

bool save(const std::string& path, const std::string& bytes, bool exclusive) {
    // Whether the open below makes the file (a link to nothing is there).
    struct stat seen;
    const bool made = lstat(path.c_str(), &seen) != 0;
    // As the shell opens "> name", but without emptying the file: O_CREAT
    // lets the kernel apply its protections for sticky folders, and a new
    // file gets the mode and ACL the shell's would. A FIFO's open may wait
    // for a reader, with the ending signals free.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY | (exclusive ? O_EXCL : 0), 0666);
    if (fd < 0) return false;
    struct stat old;
    if (fstat(fd, &old) != 0) return closeAfter(fd, false);
    if (!S_ISREG(old.st_mode)) return closeAfter(fd, writeAll(fd, bytes));
    SaveInProgress saving;
    return saveRegular(path, fd, old, bytes, made);
}

bool saveOrSayWhy(const std::string& name, const std::string& text, std::string& cause, bool exclusive) {
    if (save(nativeName(name), text, exclusive)) return true;
    cause = std::strerror(errno);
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
    // Without waiting: a FIFO opens for reading at once.
    const int fd = open(nativeName(name).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return errno == ENOENT ? FileState::missing : FileState::unreadable;
    struct stat kind;
    const bool folder = fstat(fd, &kind) != 0 || S_ISDIR(kind.st_mode);
    close(fd);
    return folder ? FileState::unreadable : FileState::readable;
}

FileLock::FileLock(const std::string& name) {
    handle_ = openFolder(folderOf(nativeName(name)));
    if (handle_ < 0) return;  // a folder that cannot be read cannot be locked
    while (flock(static_cast<int>(handle_), LOCK_EX) != 0 && errno == EINTR) {}
}

FileLock::~FileLock() {
    if (handle_ >= 0) close(static_cast<int>(handle_));
}

}  // namespace platform
