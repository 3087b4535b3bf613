// Whole-file replacement on POSIX: a temporary file beside the target,
// written, synced and renamed over it, so that the name always holds either
// the old file or the new one, never a part.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>

#include "console.h"
#include "posix.h"

namespace console {

namespace {

// The ending signals wait while a file is replaced, so that no temporary file
// is left behind; one that came meanwhile takes effect right after.
class SignalsHeld {
public:
    SignalsHeld() {
        sigset_t ending;
        sigemptyset(&ending);
        for (int signal : endingSignals) sigaddset(&ending, signal);
        sigprocmask(SIG_BLOCK, &ending, &previous_);
    }
    ~SignalsHeld() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

private:
    sigset_t previous_;
};

// "dir/" of "dir/name"; empty for a name in the working folder.
std::string folderOf(const std::string& path) { return path.substr(0, path.rfind('/') + 1); }

// Where the name leads: a link is followed, so that it keeps its link and
// the file it points at is the one replaced.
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

// A device or a pipe cannot be replaced: it gets the bytes, as any writer's.
bool writeInPlace(const std::string& path, const std::string& bytes) {
    const int fd = open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    return fd >= 0 && closeAfter(fd, writeAll(fd, bytes));
}

mode_t newFileMode() {
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

void syncFolder(const std::string& folder) {
    const int fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);  // best effort: the rename itself is already done
    close(fd);
}

bool replaceRegular(const std::string& path, const std::string& bytes, const struct stat* old) {
    const std::string folder = folderOf(path);
    std::string temporary = folder + "." + path.substr(folder.size()) + ".XXXXXX";
    const int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) return false;
    const mode_t mode = old ? old->st_mode & 07777 : newFileMode();
    const bool written = writeAll(fd, bytes) && fchmod(fd, mode) == 0 && fsync(fd) == 0;
    if (closeAfter(fd, written) && rename(temporary.c_str(), path.c_str()) == 0) {
        syncFolder(folder);
        return true;
    }
    const int error = errno;
    unlink(temporary.c_str());
    errno = error;
    return false;
}

}  // namespace

bool replaceFile(const std::string& name, const std::string& text, std::string& cause) {
    SignalsHeld held;
    const std::string path = followLinks(nativeName(name));
    struct stat old;
    const bool exists = stat(path.c_str(), &old) == 0;
    bool replaced;
    if (exists && S_ISDIR(old.st_mode)) {
        errno = EISDIR;
        replaced = false;
    } else if (exists && !S_ISREG(old.st_mode)) {
        replaced = writeInPlace(path, text);
    } else {
        replaced = replaceRegular(path, text, exists ? &old : nullptr);
    }
    if (!replaced) cause = std::strerror(errno);
    return replaced;
}

}  // namespace console
