// Files on POSIX. A save works as a careful editor's: where renaming a new
// file over the old one keeps everything about it (its links, owner, group
// and mode), a temporary file beside it is written, synced and renamed over
// it, so that the name holds either the old text or the new, never a part.
// Elsewhere the file is written in place, as any program's open would.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>

#include "files.h"
#include "posix.h"
#include "recoding.h"

namespace platform {

namespace {

// The name as the file system and every other program on the machine spell
// it: in the user's charset.
std::string nativeName(const std::string& name) {
    if (userCharset() != Charset::utf8 || !Recoder::available()) return name;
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

// Where the name leads: a link is followed, so that it keeps its link and
// the file it points at is the one saved. A loop is left to stat to report.
std::string followLinks(std::string path) {
    for (int hops = 0; hops < 40; ++hops) {
        char target[PATH_MAX];
        const ssize_t length = readlink(path.c_str(), target, sizeof target);
        if (length <= 0) break;
        const std::string link(target, static_cast<size_t>(length));
        path = link[0] == '/' ? link : folderOf(path) + link;
    }
    return path;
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

// A device or a FIFO gets the bytes as any writer's would. Its open may wait
// (a FIFO without a reader), so the ending signals stay free meanwhile.
bool writeSpecial(const std::string& path, const std::string& bytes) {
    const int fd = open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOCTTY);
    return fd >= 0 && closeAfter(fd, writeAll(fd, bytes));
}

// fsync does not reach the disk on macOS; F_FULLFSYNC does, where the file
// system supports it.
bool syncToDisk(int fd) {
#ifdef F_FULLFSYNC
    if (fcntl(fd, F_FULLFSYNC) == 0) return true;
#endif
    return fsync(fd) == 0;
}

// Writes a regular file through fd, opened for writing; closes fd.
bool writeInPlace(int fd, const std::string& bytes) {
    return closeAfter(fd, ftruncate(fd, 0) == 0 && writeAll(fd, bytes) && syncToDisk(fd));
}

mode_t newFileMode() {
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

// So that the rename lasts. A folder the user may not read cannot be opened
// to be synced; a file system that cannot sync folders says EINVAL.
bool syncFolder(const std::string& folder) {
    const int fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno == EACCES;
    const bool synced = syncToDisk(fd) || errno == EINVAL;
    return closeAfter(fd, synced);
}

// What came of an attempt to save through a temporary file: done, failed
// (errno telling why), or to be written in place instead, since a temporary
// file would lose something about the file here or cannot be made.
enum class Attempt { done, failed, writeInPlace };

Attempt writeInPlaceIf(bool instead) { return instead ? Attempt::writeInPlace : Attempt::failed; }

// The temporary file's name: hidden beside the target, cut where the whole
// would pass the longest name a folder takes.
std::string temporaryName(const std::string& path) {
    const std::string folder = folderOf(path);
    const std::string suffix = ".XXXXXX";
    return folder + "." + path.substr(folder.size(), NAME_MAX - 1 - suffix.size()) + suffix;
}

// The new file gets the old one's owner, group and mode: changing the owner
// comes first, since it clears the set-ID bits. A file that was not there
// gets what the open-for-output would give it.
Attempt copyOwnerAndMode(int fd, const struct stat* old) {
    if (!old) return fchmod(fd, newFileMode()) == 0 ? Attempt::done : Attempt::failed;
    struct stat made;
    if (fstat(fd, &made) != 0) return Attempt::failed;
    if ((made.st_uid != old->st_uid || made.st_gid != old->st_gid) && fchown(fd, old->st_uid, old->st_gid) != 0)
        return Attempt::writeInPlace;
    return fchmod(fd, old->st_mode & 07777) == 0 ? Attempt::done : Attempt::failed;
}

// Written to a temporary file with O_EXCL, synced, renamed over path, and
// the folder synced, so that the rename itself lasts.
Attempt replaceThroughTemporary(const std::string& path, const std::string& bytes, const struct stat* old) {
    std::string temporary = temporaryName(path);
    const int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) return writeInPlaceIf(errno == EACCES || errno == EPERM || errno == ENAMETOOLONG);
    Attempt attempt = copyOwnerAndMode(fd, old);
    const bool written = attempt == Attempt::done && writeAll(fd, bytes) && syncToDisk(fd);
    if (!closeAfter(fd, written) && attempt == Attempt::done) attempt = Attempt::failed;
    if (attempt == Attempt::done && rename(temporary.c_str(), path.c_str()) != 0)
        attempt = writeInPlaceIf(errno == EPERM || errno == EACCES);  // a sticky folder, someone else's file
    if (attempt == Attempt::done) return syncFolder(folderOf(path)) ? attempt : Attempt::failed;
    const int error = errno;
    unlink(temporary.c_str());
    errno = error;
    return attempt;
}

// A regular file: refused where opening it for writing is, replaced where a
// rename keeps everything about it, written in place elsewhere.
bool saveRegular(const std::string& path, const std::string& bytes, const struct stat& old) {
    SaveInProgress saving;
    const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return false;
    const Attempt attempt = old.st_nlink == 1 ? replaceThroughTemporary(path, bytes, &old) : Attempt::writeInPlace;
    if (attempt == Attempt::writeInPlace) return writeInPlace(fd, bytes);
    return closeAfter(fd, attempt == Attempt::done);
}

// A new file, made as the open-for-output would make it.
bool saveNew(const std::string& path, const std::string& bytes) {
    SaveInProgress saving;
    const Attempt attempt = replaceThroughTemporary(path, bytes, nullptr);
    if (attempt != Attempt::writeInPlace) return attempt == Attempt::done;
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666);
    return fd >= 0 && writeInPlace(fd, bytes);
}

}  // namespace

bool replaceFile(const std::string& name, const std::string& text, std::string& cause) {
    const std::string path = followLinks(nativeName(name));
    struct stat old;
    bool saved;
    if (stat(path.c_str(), &old) != 0) {
        saved = errno == ENOENT && saveNew(path, text);  // a loop is no missing file
    } else if (S_ISDIR(old.st_mode)) {
        errno = EISDIR;
        saved = false;
    } else if (!S_ISREG(old.st_mode)) {
        saved = writeSpecial(path, text);
    } else {
        saved = saveRegular(path, text, old);
    }
    if (!saved) cause = std::strerror(errno);
    return saved;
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

}  // namespace platform
