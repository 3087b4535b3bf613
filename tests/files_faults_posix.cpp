// The conformance table's faults on POSIX: permission bits, links and FIFOs;
// the saves run in a child, as nobody when the tests run as root (for whom
// permission bits stop nothing), under a file-size limit where a row sets one.
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <functional>
#include <stdexcept>

#include "files_faults.h"
#include "posix.h"
#include "run_program.h"

namespace files_faults {

namespace {

// Runs work in a child as the saver, in folder; gives what it wrote to the pipe.
std::string inChild(const fs::path& folder, const std::function<std::string()>& work,
                    std::optional<std::size_t> sizeLimit = std::nullopt) {
    int ends[2];
    if (pipe(ends) != 0) throw std::runtime_error("pipe failed");
    // Only root can change user; otherwise the child keeps the user who runs the tests.
    const passwd* nobody = getuid() == 0 ? getpwnam("nobody") : nullptr;
    const pid_t child = fork();
    if (child == 0) {
        close(ends[0]);
        // Done before the user changes, so the saver needs no access to the folders above and work
        // can use bare names.
        bool ready = chdir(folder.c_str()) == 0;
        // The groups must go first and the user last, because after setuid the process may no
        // longer change its groups.
        if (nobody)
            ready = ready && setgroups(0, nullptr) == 0 && setgid(nobody->pw_gid) == 0 && setuid(nobody->pw_uid) == 0;
        if (sizeLimit) {
            const rlimit limit{*sizeLimit, *sizeLimit};
            ready = ready && setrlimit(RLIMIT_FSIZE, &limit) == 0;
            // By default this signal ends a process that passes the limit; ignored, it lets the
            // write fail with an error that the save can report.
            signal(SIGXFSZ, SIG_IGN);
        }
        // The byte \2 sets a failed preparation apart from an answer of work, which begins with a
        // digit.
        const std::string answer = ready ? work() : std::string("\2could not become the saver");
        const bool sent = write(ends[1], answer.data(), answer.size()) == static_cast<ssize_t>(answer.size());
        // _exit skips the exit handlers and stream buffers copied from the test process, which
        // would otherwise run or print twice.
        _exit(sent ? 0 : 1);
    }
    // While this end stays open here, the read below would never see the end of the data.
    close(ends[1]);
    std::string answer;
    char bytes[256];
    // Reading comes before waiting, since a child with a full pipe could not finish.
    for (ssize_t n; (n = read(ends[0], bytes, sizeof bytes)) > 0;) answer.append(bytes, static_cast<size_t>(n));
    close(ends[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (answer.empty() || answer[0] == '\2') throw std::runtime_error("the saver's child failed: " + answer);
    return answer;
}

}  // namespace

fs::path onDisk(const std::string& gbkName) {
    if (platform::userCharset() == platform::Charset::gbk) return gbkName;
    return testing_support::recode(gbkName, "GBK", "UTF-8").value_or(gbkName);
}

std::string asWritten(const std::string& text) { return text; }

std::uint64_t identity(const fs::path& path) {
    struct stat status {};
    // stat follows links, so this is the file at the end of the path; 0 means there is none.
    if (stat(path.c_str(), &status) != 0) return 0;
    return static_cast<std::uint64_t>(status.st_ino);
}

void handToSaver(const fs::path& path) { testing_support::handToUnprivileged(path); }

bool makeReadOnly(const fs::path& file) {
    fs::permissions(file, fs::perms(0444));
    return true;
}

bool makeUnreadable(const fs::path& file) {
    fs::permissions(file, fs::perms(0200));
    return true;
}

bool refuseNewFiles(const fs::path& folder) {
    fs::permissions(folder, fs::perms(0555));
    return true;
}

bool makeLink(const fs::path& link, const fs::path& target) {
    fs::create_symlink(target, link);
    handToSaver(link);
    return true;
}

bool makeFifo(const fs::path& path) { return mkfifo(path.c_str(), 0666) == 0; }

bool makeSomeoneElses(const fs::path& file) {
    if (getuid() != 0) return false;  // someone else has to be root here
    if (lchown(file.c_str(), 0, 0) != 0) return false;
    fs::permissions(file, fs::perms(0666));
    // With the sticky bit the saver may write to the file and add others, but cannot remove or
    // rename it.
    fs::permissions(file.parent_path(), fs::perms(01777));
    return true;
}

std::optional<Outcome> save(const fs::path& folder, const std::string& name, const std::string& text,
                            std::optional<std::size_t> sizeLimit) {
    const std::string answer = inChild(
        folder,
        [&] {
            std::string cause;
            // The first character tells success and the rest is the cause. cause is passed by
            // reference, so its text is read after replaceFile has set it.
            return (platform::replaceFile(name, text, cause) ? "1" : "0") + cause;
        },
        sizeLimit);
    return Outcome{answer[0] == '1', answer.substr(1)};
}

platform::FileState state(const fs::path& folder, const std::string& name) {
    const std::string answer = inChild(
        folder, [&] { return std::string(1, static_cast<char>('0' + static_cast<int>(platform::fileState(name)))); });
    // The state travels as one digit, which works for values from 0 to 9.
    return static_cast<platform::FileState>(answer[0] - '0');
}

// Gives the owner write access again, without which the entries could not be removed.
void clearFaults(const fs::path& folder) { fs::permissions(folder, fs::perms(0755)); }

}  // namespace files_faults
