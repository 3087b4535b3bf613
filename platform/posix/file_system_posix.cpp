// The file calls on POSIX (and in the web build, with the browser's answers
// in web/kernel.h): each one system call, its error as the kernel gives it.
// Names are spelled in the user's charset, as every other program on the
// machine spells them.
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "file_system.h"
#include "kernel.h"
#include "posix.h"
#include "recoding.h"

namespace platform {

namespace {

std::string converted(const std::string& name, Charset from) {
    if (userCharset() != Charset::utf8 || !Recoder::available(Charset::gbk)) return name;
    Recoder recoder(from);
    return recoder.convert(name) + recoder.finish();
}

std::string nativeName(const std::string& name) { return converted(name, Charset::gbk); }
std::string programsName(const std::string& name) { return converted(name, Charset::utf8); }

Status failure(int error) { return {Status::Kind::failed, std::strerror(error)}; }

Status statusOf(int error) {
    switch (error) {
    case 0: return {};
    case ENOENT: return {Status::Kind::missing, ""};
    case EEXIST: return {Status::Kind::exists, std::strerror(error)};
    default: return failure(error);
    }
}

Status doneOr(bool done) { return done ? Status{} : statusOf(errno); }

int fd(Handle file) { return static_cast<int>(file); }

Found foundOf(const struct stat& seen) {
    Found found;
    found.kind = S_ISREG(seen.st_mode)    ? Found::Kind::regular
                 : S_ISDIR(seen.st_mode)  ? Found::Kind::folder
                 : S_ISFIFO(seen.st_mode) ? Found::Kind::fifo
                 : S_ISLNK(seen.st_mode)  ? Found::Kind::link
                                          : Found::Kind::other;
    found.volume = static_cast<std::uint64_t>(seen.st_dev);
    found.file = static_cast<std::uint64_t>(seen.st_ino);
    found.links = static_cast<std::uint64_t>(seen.st_nlink);
    found.size = static_cast<std::uint64_t>(seen.st_size);
    return found;
}

Found notFound(int error) {
    Found found;
    found.status = statusOf(error);
    return found;
}

int flagsFor(Access access, bool wait) {
    const int common = O_CLOEXEC | O_NOCTTY | (wait ? 0 : O_NONBLOCK);
    switch (access) {
    case Access::read: return O_RDONLY | common;
    case Access::change: return O_WRONLY | common;
    case Access::write: return O_WRONLY | O_CREAT | common;
    case Access::create:
    case Access::createPrivate: break;
    }
    return O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY;
}

// A folder that takes no new file (its permissions, a read-only mount), or a
// name too long for it: a new file has no place here.
bool noPlaceForNewFiles(int error) {
    return error == EACCES || error == EPERM || error == ENAMETOOLONG || error == EROFS;
}

// The extended attributes of a file; none on a file system without them.
bool attributeNames(int file, std::vector<std::string>& all) {
    const ssize_t size = listAttributes(file, nullptr, 0);
    if (size < 0) return errno == ENOTSUP;
    std::vector<char> names(static_cast<size_t>(size));
    const ssize_t listed = listAttributes(file, names.data(), names.size());
    if (listed < 0) return false;
    for (const char* name = names.data(); name < names.data() + listed; name += std::strlen(name) + 1)
        all.emplace_back(name);
    return true;
}

// The extended attributes of to made exactly those of from: those to was
// given of its own (the folder's default ACL) removed, every one of from's
// copied.
bool copyAttributes(int from, int to) {
    std::vector<std::string> theirs, ours;
    if (!attributeNames(from, theirs) || !attributeNames(to, ours)) return false;
    for (const auto& name : ours)
        if (std::find(theirs.begin(), theirs.end(), name) == theirs.end() && removeAttribute(to, name.c_str()) != 0)
            return false;
    for (const auto& name : theirs) {
        const ssize_t length = getAttribute(from, name.c_str(), nullptr, 0);
        if (length < 0) return false;
        std::vector<char> value(static_cast<size_t>(length));
        if (getAttribute(from, name.c_str(), value.data(), value.size()) != length ||
            setAttribute(to, name.c_str(), value.data(), value.size()) != 0)
            return false;
    }
    return true;
}

// The inode flags a user may set, where from has any.
bool copyFlags(int from, int to) {
    int theirs = 0, ours = 0;
    if (!getFlags(from, theirs) || (theirs & userFlags) == 0) return true;
    if (!getFlags(to, ours)) return false;
    const int wanted = (ours & ~userFlags) | (theirs & userFlags);
    return wanted == ours || setFlags(to, wanted);
}

// 0 once fd is on the disk, else why not. fsync does not reach the disk on
// macOS; F_FULLFSYNC does, where the file system supports it.
int syncError(int file) {
#ifdef F_FULLFSYNC
    if (fcntl(file, F_FULLFSYNC) == 0) return 0;
#endif
    return fsync(file) == 0 ? 0 : errno;
}

// A folder that lets no name be taken back (Linux's append-only and
// immutable flags) would keep every file of a save's own.
bool keepsNames(const std::string& folder) {
    const int file = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    int flags = 0;
    const bool kept = file >= 0 && getFlags(file, flags) && (flags & folderKeepsNames);
    if (file >= 0) ::close(file);
    return kept;
}

// Open file description locks stay with the descriptor, whatever else the
// program opens and closes on the same file; elsewhere flock does. 0 where
// taken, else the error.
int lockError(int file, bool forWriting) {
#ifdef F_OFD_SETLK
    struct flock whole {};
    whole.l_type = forWriting ? F_WRLCK : F_RDLCK;
    whole.l_whence = SEEK_SET;
    return fcntl(file, F_OFD_SETLK, &whole) == 0 ? 0 : errno;
#else
    return flock(file, (forWriting ? LOCK_EX : LOCK_SH) | LOCK_NB) == 0 ? 0 : errno;
#endif
}

class PosixFileSystem : public FileSystem {
public:
    Opened open(const std::string& path, Access access, bool wait) override {
        const mode_t mode = access == Access::createPrivate ? 0600 : 0666;
        const int file = ::open(nativeName(path).c_str(), flagsFor(access, wait), mode);
        if (file < 0) {
            const int error = errno;
            if (error == ENXIO)
                return {noHandle, {Status::Kind::busy, std::strerror(error)}};  // a FIFO without a reader
            const bool creating = access == Access::create || access == Access::createPrivate;
            if (creating && noPlaceForNewFiles(error)) return {noHandle, {Status::Kind::refused, std::strerror(error)}};
            // Where a file is to be made, nothing there means a folder on the way is missing.
            if (error == ENOENT && access != Access::read && access != Access::change)
                return {noHandle, failure(error)};
            return {noHandle, statusOf(error)};
        }
        struct stat seen {};
        int error = fstat(file, &seen) != 0 ? errno : 0;
        if (!error && access == Access::read && S_ISDIR(seen.st_mode)) error = EISDIR;
        // Written as any writer's: a full FIFO is waited for.
        const bool blocks = access != Access::read && S_ISFIFO(seen.st_mode);
        if (!error && blocks && fcntl(file, F_SETFL, fcntl(file, F_GETFL) & ~O_NONBLOCK) != 0) error = errno;
        if (error) {
            ::close(file);
            return {noHandle, failure(error)};
        }
        return {file, {}};
    }

    Status read(Handle file, std::string& bytes, std::size_t most, Time by) override {
        struct stat seen {};
        if (fstat(fd(file), &seen) != 0) return failure(errno);
        for (;;) {
            if (!S_ISREG(seen.st_mode)) {
                struct pollfd readable {
                    fd(file), POLLIN, 0
                };
                const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(by - now()).count();
                const int polled = poll(&readable, 1, static_cast<int>(std::max<long long>(left, 0)));
                if (polled < 0 && errno == EINTR) continue;
                if (polled < 0) return failure(errno);
                if (polled == 0) return {Status::Kind::busy, ""};
                if (!(readable.revents & POLLIN)) return {Status::Kind::missing, ""};  // a FIFO whose writer is gone
            }
            if (most == 0) return {};
            std::string piece(std::min(most, std::size_t{1} << 16), '\0');
            const ssize_t n = ::read(fd(file), piece.data(), piece.size());
            if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;  // taken by another reader: wait again
            if (n < 0) return failure(errno);
            if (n == 0) return {Status::Kind::missing, ""};
            bytes.append(piece, 0, static_cast<std::size_t>(n));
            return {};
        }
    }

    Status write(Handle file, std::uint64_t at, std::string_view bytes) override {
        for (std::size_t written = 0; written < bytes.size();) {
            const char* from = bytes.data() + written;
            const std::size_t size = bytes.size() - written;
            ssize_t n = pwrite(fd(file), from, size, static_cast<off_t>(at + written));
            if (n < 0 && errno == ESPIPE) n = ::write(fd(file), from, size);  // a FIFO, a device
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return failure(errno);
            written += static_cast<std::size_t>(n);
        }
        return {};
    }

    Status resize(Handle file, std::uint64_t size) override {
        return doneOr(ftruncate(fd(file), static_cast<off_t>(size)) == 0);
    }

    // A file system that cannot set space aside (ramfs, NFSv3, many FUSE
    // ones, the browser's) is written without.
    Status reserve(Handle file, std::uint64_t size) override {
        if (size == 0) return {};
        const int error = reserveSpace(fd(file), static_cast<off_t>(size));
        if (error == EOPNOTSUPP || error == ENOSYS || error == ENOTSUP) return {Status::Kind::refused, ""};
        return error ? failure(error) : Status{};
    }

    Status sync(Handle file) override {
        const int error = syncError(fd(file));
        return error ? failure(error) : Status{};
    }

    Status close(Handle file) override { return doneOr(::close(fd(file)) == 0); }

    Found look(Handle file) override {
        struct stat seen {};
        return fstat(fd(file), &seen) == 0 ? foundOf(seen) : notFound(errno);
    }

    Found look(const std::string& path, bool followLinks) override {
        const std::string native = nativeName(path);
        struct stat seen {};
        if ((followLinks ? stat(native.c_str(), &seen) : lstat(native.c_str(), &seen)) != 0) return notFound(errno);
        Found found = foundOf(seen);
        if (found.kind == Found::Kind::folder) found.keepsNames = keepsNames(native);
        if (found.kind == Found::Kind::link) {
            std::vector<char> target(PATH_MAX);
            const ssize_t length = readlink(native.c_str(), target.data(), target.size());
            if (length < 0) return notFound(errno);
            found.target = programsName(std::string(target.data(), static_cast<size_t>(length)));
        }
        return found;
    }

    std::vector<std::string> names(const std::string& folder) override {
        std::vector<std::string> all;
        DIR* listing = opendir(folder.empty() ? "." : nativeName(folder).c_str());
        if (!listing) return all;
        while (const dirent* entry = readdir(listing)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..") all.push_back(programsName(name));
        }
        closedir(listing);
        return all;
    }

    // A folder that lets no name be replaced (sticky, append-only), another
    // device, a mount point: the file is written in place instead.
    Status rename(const std::string& from, const std::string& to) override {
        if (!renamesReplaceWhole) return {Status::Kind::refused, ""};
        if (::rename(nativeName(from).c_str(), nativeName(to).c_str()) == 0) return {};
        const int error = errno;
        const bool refused = error == EPERM || error == EACCES || error == EBUSY || error == EXDEV;
        return refused ? Status{Status::Kind::refused, std::strerror(error)} : failure(error);
    }

    // A hard link, else a rename that replaces nothing (vfat has no links).
    Status link(const std::string& from, const std::string& to) override {
        const std::string source = nativeName(from), target = nativeName(to);
        if (::link(source.c_str(), target.c_str()) == 0) return {};
        if (errno == EEXIST) return statusOf(EEXIST);
        if (renameWithoutReplacing(source.c_str(), target.c_str()) == 0) return {};
        const int error = errno;
        if (error == EEXIST) return statusOf(EEXIST);
        const bool refused = error == EINVAL || error == ENOSYS || error == EPERM || error == EOPNOTSUPP;
        return refused ? Status{Status::Kind::refused, std::strerror(error)} : failure(error);
    }

    Status remove(const std::string& path) override { return doneOr(unlink(nativeName(path).c_str()) == 0); }

    // Owner and group first, since changing them clears the set-ID bits, then
    // the mode, then the extended attributes (an ACL sets the group bits from
    // its mask, as the old file has), then the inode flags.
    Status keep(Handle from, Handle to) override {
        struct stat old {
        }, made{};
        if (fstat(fd(from), &old) != 0 || fstat(fd(to), &made) != 0) return failure(errno);
        if ((made.st_uid != old.st_uid || made.st_gid != old.st_gid) && fchown(fd(to), old.st_uid, old.st_gid) != 0)
            return {Status::Kind::refused, std::strerror(errno)};
        if (fchmod(fd(to), old.st_mode & 07777) != 0) return failure(errno);
        if (!copyAttributes(fd(from), fd(to)) || !copyFlags(fd(from), fd(to))) return {Status::Kind::refused, ""};
        return {};
    }

    // A folder the user may not read cannot be synced; a file system that
    // cannot sync folders says EINVAL.
    Status syncFolder(const std::string& folder) override {
        const int file = ::open(folder.empty() ? "." : nativeName(folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (file < 0) return errno == EACCES ? Status{} : failure(errno);
        const int error = syncError(file);
        ::close(file);
        return error == 0 || error == EINVAL ? Status{} : failure(error);
    }

    // For writing where the file was opened for writing, else for reading.
    Status lock(Handle file) override {
        int error = lockError(fd(file), true);
        if (error == EBADF) error = lockError(fd(file), false);
        if (error == 0) return {};
        const bool held = error == EAGAIN || error == EACCES || error == EWOULDBLOCK;
        return {held ? Status::Kind::busy : Status::Kind::refused, std::strerror(error)};  // else no locks here
    }

    Time now() override { return std::chrono::steady_clock::now(); }
    void sleep(std::chrono::milliseconds time) override { std::this_thread::sleep_for(time); }
};

}  // namespace

FileSystem& platformFileSystem() {
    static PosixFileSystem fs;
    return fs;
}

}  // namespace platform
